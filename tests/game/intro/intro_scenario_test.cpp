// The real game on the city, as it opens: the intro plays to the hand-over (and a key skips it),
// and with a picture in the data folder the wall shows that picture once the intro is over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/render.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/engine/temp_dir.h"
#include "tests/support/pictures.h"

namespace game {
namespace {

struct IntroFrame {
  std::string introState;
  bool cameraControllable;
  bool playerControllable;
};

class IntroScenario : public ::testing::Test {
 protected:
  // Runs the city headless from its start and returns the intro's view of every frame.
  std::vector<IntroFrame> Run(int frames, const std::string& extra = "") {
    const std::string trace = dir.file("trace.jsonl");
    const std::string cmd =
        "cd " + std::string(FREERUN_SOURCE_DIR) + " && " + FREERUN_BINARY +
        " --headless --scene city --frames " + std::to_string(frames) + " --data-dir " +
        dir.file("data") + " " + extra + " --trace " + trace +
        " --watch Player:animator.3.current CameraRig:PlayerCamera.contraollable"
        " Player:PlayerController.controlable >" +
        dir.file("out.txt") + " 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      ADD_FAILURE() << fr::read_text_file(dir.file("out.txt")).value_or("");
      return {};
    }
    std::ifstream in(trace);
    std::vector<IntroFrame> out;
    for (std::string line; std::getline(in, line);) {
      const nlohmann::json v = nlohmann::json::parse(line)["values"];
      out.push_back({v["Player:animator.3.current"].get<std::string>(),
                     v["CameraRig:PlayerCamera.contraollable"].get<bool>(),
                     v["Player:PlayerController.controlable"].get<bool>()});
    }
    return out;
  }

  fr::testing_support::TempDir dir;
};

TEST_F(IntroScenario, TheCityOpensWithTheIntroAndHandsControlBackAtItsEnd) {
  const std::vector<IntroFrame> frames = Run(540);
  ASSERT_EQ(frames.size(), 540u);
  // The intro layer's states in the order they came, and when control went and came back.
  std::vector<std::string> states;
  int taken = -1, cameraBack = -1, playerBack = -1;
  for (size_t i = 0; i < frames.size(); ++i) {
    const IntroFrame& f = frames[i];
    if (states.empty() || states.back() != f.introState) states.push_back(f.introState);
    if (taken < 0 && !f.playerControllable) taken = static_cast<int>(i);
    if (taken >= 0 && cameraBack < 0 && f.cameraControllable) cameraBack = static_cast<int>(i);
    if (taken >= 0 && playerBack < 0 && f.playerControllable) playerBack = static_cast<int>(i);
  }
  EXPECT_EQ(states, (std::vector<std::string>{"Null", "Grafitti", "Turn180", "Null"}));
  ASSERT_GE(taken, 0);
  EXPECT_LE(taken, 20);  // 0.2 s after the first frame
  EXPECT_FALSE(frames[static_cast<size_t>(taken)].cameraControllable);
  ASSERT_GT(cameraBack, taken);
  ASSERT_GT(playerBack, cameraBack);
  EXPECT_EQ(frames[static_cast<size_t>(playerBack)].introState, "Null");
  for (size_t i = static_cast<size_t>(playerBack); i < frames.size(); ++i) {
    EXPECT_TRUE(frames[i].playerControllable && frames[i].cameraControllable) << i;
  }
}

TEST_F(IntroScenario, AKeyPressSkipsTheIntro) {
  const std::string input = dir.file("skip.json");
  std::ofstream(input) << R"({"events": [{"t": 1.0, "key": "Return"}]})";
  const std::vector<IntroFrame> frames = Run(90, "--input " + input);
  ASSERT_EQ(frames.size(), 90u);
  EXPECT_FALSE(frames[50].playerControllable);  // spraying
  EXPECT_EQ(frames[50].introState, "Grafitti");
  const IntroFrame& after = frames[62];  // the press lands in the frame at 1 s
  EXPECT_TRUE(after.playerControllable);
  EXPECT_TRUE(after.cameraControllable);
  EXPECT_EQ(after.introState, "Null");
}

// In a window: the share of the screen that shows the user's bright green picture.
class IntroScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    ASSERT_FALSE(dir.path().empty());
    std::filesystem::create_directories(dir.file("data"));
  }

  std::optional<float> GreenShareAfterTheIntro() {
    const std::string png = dir.file("shot.png");
    // 8.5 s of game at a coarse fixed step: the intro is over, the camera is on the wall. The
    // share is a full-sized window's to within a thousandth, for a quarter of the pixels to draw.
    const std::string cmd = "cd " + std::string(FREERUN_SOURCE_DIR) + " && " + FREERUN_BINARY +
                            " --scene city --dt 0.1 --frames 85 --size 640x360 --data-dir " +
                            dir.file("data") + " --screenshot " + png + " >" + dir.file("out.txt") +
                            " 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      ADD_FAILURE() << fr::read_text_file(dir.file("out.txt")).value_or("");
      return std::nullopt;
    }
    const std::optional<std::vector<uint8_t>> bytes = fr::read_file(png);
    fr::Texture shot;
    std::string error;
    if (!bytes || !shot.load_image(*bytes, &error)) {
      ADD_FAILURE() << "no picture: " << error;
      return std::nullopt;
    }
    int green = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const fr::Color c = shot.pixel(x, y);
        if (c.g > 0.45f && c.r < 0.25f && c.b < 0.25f) ++green;
      }
    }
    return static_cast<float>(green) / static_cast<float>(shot.width() * shot.height());
  }

  fr::testing_support::TempDir dir;
};

TEST_F(IntroScreenshot, AfterTheIntroTheWallShowsTheUsersPicture) {
  // Nothing else in the city, nor the built-in picture, is this green.
  const uint8_t green[4] = {0, 255, 0, 255};
  const std::vector<uint8_t> png =
      fr::test::encode_png(64, 32, fr::test::halves(64, 32, green, green));
  std::ofstream(dir.file("data/my tag.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  const std::optional<float> users = GreenShareAfterTheIntro();
  ASSERT_TRUE(users);
  EXPECT_GT(*users, 0.1f);
}

}  // namespace
}  // namespace game

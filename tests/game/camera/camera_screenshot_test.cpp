// The real game in a window: with the player's back against a brick wall, the camera shows the
// player, not the wall. Needs a display (the test script gives one with xvfb-run); skipped
// without.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/render.h"
#include "tests/engine/temp_dir.h"

namespace game {
namespace {

const std::string kScene =
    std::string(FREERUN_SOURCE_DIR) + "/tests/data/scenes/camera_against_building.json";

// Shares of the picture that look like the lit brick wall (redder than the runner's skin) and
// like the player: the teal top or the dark hair (the camera backed up to the wall looks at the
// runner's head and shoulders).
struct Shares {
  float brick = 0;
  float player = 0;
};

Shares Measure(const fr::Texture& picture) {
  int brick = 0, player = 0;
  const int w = picture.width(), h = picture.height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const fr::Color c = picture.pixel(x, y);
      const float r = c.r * 255, g = c.g * 255, b = c.b * 255;
      if (r - g > 35 && r - b > 45 && g < 0.55f * r) ++brick;
      const bool teal = g - r > 40 && b - r > 30;
      const bool hair = std::max({r, g, b}) < 90 && r > b + 8 && r >= g;
      if (teal || hair) ++player;
    }
  }
  const float n = static_cast<float>(w) * static_cast<float>(h);
  return {static_cast<float>(brick) / n, static_cast<float>(player) / n};
}

class CameraScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
    ASSERT_FALSE(dir.path().empty());
  }

  // Runs the scene in a window for two seconds and reads the last frame back. The shares are
  // those of a full-sized window to within a few thousandths; a quarter of the pixels is a
  // quarter of the software rasteriser's work. The hints are off: their dark box would read as
  // the runner's hair.
  std::optional<Shares> Shoot(const std::string& scene) {
    const std::string png = dir.file("shot.png");
    std::filesystem::create_directories(dir.file("data"));
    std::ofstream(dir.file("data/settings.json")) << R"({"hints": 0})";
    const std::string cmd = "cd " + std::string(FREERUN_SOURCE_DIR) + " && " + FREERUN_BINARY +
                            " --scene-file " + scene + " --frames 120 --size 640x360 --data-dir " +
                            dir.file("data") + " --screenshot " + png + " >" + dir.file("out.txt") +
                            " 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      ADD_FAILURE() << "freerun failed: " << fr::read_text_file(dir.file("out.txt")).value_or("");
      return std::nullopt;
    }
    const std::optional<std::vector<uint8_t>> bytes = fr::read_file(png);
    fr::Texture picture;
    std::string error;
    if (!bytes || !picture.load_image(*bytes, &error)) {
      ADD_FAILURE() << "no picture: " << error;
      return std::nullopt;
    }
    return Measure(picture);
  }

  fr::testing_support::TempDir dir;
};

TEST_F(CameraScreenshot, BackedAgainstABuildingThePlayerIsSeenNotTheWall) {
  const std::optional<Shares> shot = Shoot(kScene);
  ASSERT_TRUE(shot);
  EXPECT_LT(shot->brick, 0.01f);
  EXPECT_GT(shot->player, 0.04f);

  // The same scene with nothing on the rig's clip layers shows the wall from behind: the
  // measure tells the two apart.
  nlohmann::json scene = nlohmann::json::parse(*fr::read_text_file(kScene));
  for (auto& object : scene["objects"]) {
    if (object.value("template", "") == "templates/camera_rig.json") {
      object["overrides"]["PlayerCamera.clipLayer"] = nlohmann::json::array();
      object["overrides"]["PlayerCameraFix.mask"] = nlohmann::json::array();
    }
  }
  const std::string unprotected = dir.file("unprotected.json");
  std::ofstream(unprotected) << scene.dump();
  const std::optional<Shares> wall = Shoot(unprotected);
  ASSERT_TRUE(wall);
  EXPECT_GT(wall->brick, 0.5f);
  EXPECT_LT(wall->player, 0.01f);
}

}  // namespace
}  // namespace game

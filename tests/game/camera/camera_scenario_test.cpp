// The real game, headless, with scripted input: a phone (or --mobile) turns the camera with
// touches on the right half of the screen, a desktop with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/files.h"
#include "tests/engine/temp_dir.h"
#include "tests/game/camera/camera_test_support.h"
#include "tests/game/city_run.h"

namespace game {
namespace {

struct LookRun {
  const char* name;
  bool mobile;
  const char* events;
  float yaw;  // the camera's target yaw at the end
};

class CameraLookScenario : public ::testing::TestWithParam<LookRun> {};

TEST_P(CameraLookScenario, TurnsByTheInputOfItsPlatform) {
  const LookRun& run = GetParam();
  fr::testing_support::TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::ofstream(dir.file("input.json")) << R"({"events": [)" << run.events << "]}";
  const std::string trace = dir.file("trace.jsonl");
  const std::string cmd = "cd " + std::string(FREERUN_SOURCE_DIR) + " && " + FREERUN_BINARY +
                          " --headless" + (run.mobile ? " --mobile" : "") +
                          " --scene-file tests/data/scenes/camera_against_building.json" +
                          " --frames 90 --data-dir " + dir.file("data") + " --input " +
                          dir.file("input.json") + " --trace " + trace +
                          " --watch CameraRig:PlayerCamera.yaw >" + dir.file("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << fr::read_text_file(dir.file("out.txt")).value_or("");
  std::ifstream in(trace);
  nlohmann::json last;
  for (std::string line; std::getline(in, line);)
    last = nlohmann::json::parse(line);
  ASSERT_TRUE(last.contains("values"));
  EXPECT_FLOAT_EQ(last["values"]["CameraRig:PlayerCamera.yaw"].get<float>(), run.yaw);
}

// The headless screen is 1280 x 720. Input starts after the opening glide.
constexpr const char* kRightDrag = R"(
  {"t": 1.0, "touch": 0, "phase": "began", "pos": [1000, 300]},
  {"t": 1.1, "touch": 0, "phase": "moved", "pos": [1020, 300]},
  {"t": 1.2, "touch": 0, "phase": "moved", "pos": [1040, 300]},
  {"t": 1.3, "touch": 0, "phase": "ended", "pos": [1040, 300]})";
constexpr const char* kLeftDrag = R"(
  {"t": 1.0, "touch": 0, "phase": "began", "pos": [200, 300]},
  {"t": 1.1, "touch": 0, "phase": "moved", "pos": [240, 300]},
  {"t": 1.2, "touch": 0, "phase": "ended", "pos": [240, 300]})";
constexpr const char* kMouse = R"({"t": 1.0, "mouse": [30, 0]})";

INSTANTIATE_TEST_SUITE_P(Runs, CameraLookScenario,
                         ::testing::Values(LookRun{"MobileRightHalfDrag", true, kRightDrag, 20},
                                           LookRun{"MobileLeftHalfDrag", true, kLeftDrag, 0},
                                           LookRun{"MobileIgnoresTheMouse", true, kMouse, 0},
                                           LookRun{"DesktopIgnoresTouches", false, kRightDrag, 0},
                                           LookRun{"DesktopMouse", false, kMouse, 30}),
                         [](const ::testing::TestParamInfo<LookRun>& param) {
                           return std::string(param.param.name);
                         });

// Beside the garage's west wall with the wall on the player's right, the camera turns once round
// (the wall on the right, then behind the camera, then on the left): no corner of the near plane
// ever enters the garage, nor does the camera.
TEST(CityCamera, TurningBesideTheGarageKeepsTheNearPlaneOutOfIt) {
  test::CityRun run;
  run.start = {23.55f, 0, 7};  // the garage spans x 24..32, z 0..14, 4 high
  for (int frame = 60; frame < 180; ++frame)
    run.events.push_back({{"frame", frame}, {"mouse", {3, 0}}});
  run.frames = 240;
  const std::string cam = "CameraRig/IntroHolder/Pivot/Main Camera";
  run.watches = {cam + ":transform.position", cam + ":transform.euler", cam + ":Camera.fieldOfView",
                 cam + ":Camera.nearClipPlane", "CameraRig:PlayerCamera.yaw"};
  const auto frames = test::PlayCity(run);
  ASSERT_EQ(frames.size(), 240u);
  const fr::Vec3 low(24, 0, 0), high(32, 4, 14);
  const float aspect = 1280.0f / 720.0f;  // the headless screen
  float nearest = 1e9f, eye = 1e9f;
  for (const nlohmann::json& f : frames) {
    const fr::Vec3 at = test::Position(f[cam + ":transform.position"]);
    const fr::Quat turn = fr::euler(test::Position(f[cam + ":transform.euler"]));
    for (const fr::Vec3& p : camera_test::NearPlane(at, turn, f[cam + ":Camera.fieldOfView"],
                                                    f[cam + ":Camera.nearClipPlane"], aspect))
      nearest = std::min(nearest, camera_test::Gap(p, low, high));
    eye = std::min(eye, camera_test::Gap(at, low, high));
  }
  EXPECT_GT(nearest, 0) << "the near plane went into the garage";
  EXPECT_GT(eye, -1e-3f) << "the camera went into the garage";
  EXPECT_GT(frames.back()["CameraRig:PlayerCamera.yaw"].get<float>(), 359);
}

}  // namespace
}  // namespace game

// The real game, headless, with scripted input: a phone (or --mobile) turns the camera with
// touches on the right half of the screen, a desktop with the mouse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/files.h"
#include "tests/engine/temp_dir.h"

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

}  // namespace
}  // namespace game

// The real game on the city block, headless, without its opening, with scripted input: the
// player launches the drone from the terrace, flies it and ends control, parking it far away or
// recalling it nearby.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/engine/temp_dir.h"

namespace game {
namespace {

using nlohmann::json;

// Runs the city for the given frames with the scripted input and returns the traced frames.
std::vector<json> RunCity(const std::string& input, int frames) {
  // The trace, the data directory and the console output all go into this temporary directory, so
  // dir has to stay in scope until the trace has been read.
  fr::testing_support::TempDir dir;
  const std::string trace = dir.file("trace.jsonl");
  // The shell changes to the source directory first, which is why the tests can pass input paths
  // relative to it. Error output follows standard output into out.txt, the text shown when the run
  // fails.
  const std::string cmd =
      "cd " + std::string(FREERUN_SOURCE_DIR) + " && " + FREERUN_BINARY +
      " --headless --skip-intro --scene city --frames " + std::to_string(frames) + " --data-dir " +
      dir.file("data") + " --input " + input + " --trace " + trace +
      " --watch Player:PlayerController.controlable Player:PlayerController.distDr"
      " Player:transform.position /Drone:transform.active /Drone:transform.position"
      " /Drone:DroneControl.isActive /HUD/DroneCallBack:transform.active >" +
      dir.file("out.txt") + " 2>&1";
  // A failed run is reported here but does not stop the function. Callers assert the frame count
  // before they index, so a short trace ends the test there.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << fr::read_text_file(dir.file("out.txt")).value_or("");
  std::ifstream in(trace);
  std::vector<json> out;
  for (std::string line; std::getline(in, line);)
    out.push_back(json::parse(line));
  EXPECT_EQ(out.size(), static_cast<size_t>(frames));
  return out;
}

bool Flown(const json& f) {
  return f["values"]["/Drone:DroneControl.isActive"].get<bool>();
}

TEST(CityDroneRun, FlownTenMetresAwayTheDroneIsParkedAndThePlayerTakesOver) {
  const std::vector<json> frames = RunCity("tests/data/drone/city_drone_park.json", 480);
  ASSERT_EQ(frames.size(), 480u);
  size_t off = 0;
  bool flown = false;
  // Starts at 1 because each frame is compared with the one before it, which also leaves 0 free to
  // mean that control never came back. If flight ended more than once, off would hold the last
  // such frame.
  for (size_t i = 1; i < frames.size(); ++i) {
    flown = flown || Flown(frames[i]);
    if (flown && !Flown(frames[i]) && Flown(frames[i - 1])) off = i;
  }
  ASSERT_TRUE(flown) << "the drone was never flown";
  ASSERT_GT(off, 0u) << "control never came back";
  EXPECT_GE(frames[off]["values"]["Player:PlayerController.distDr"].get<float>(), 10);
  const json& end = frames.back()["values"];
  EXPECT_TRUE(end["Player:PlayerController.controlable"].get<bool>());
  EXPECT_TRUE(end["/Drone:transform.active"].get<bool>()) << "parked, still shown";
  EXPECT_FALSE(end["/HUD/DroneCallBack:transform.active"].get<bool>());
  // The two positions are compared exactly, so even a tiny drift between the hand-back and the
  // last frame fails.
  EXPECT_EQ(end["/Drone:transform.position"], frames[off]["values"]["/Drone:transform.position"])
      << "it stays where it was left";
}

TEST(CityDroneRun, EndedNearThePlayerTheDroneIsRecalledWithItsNoticeForThreeSeconds) {
  const std::vector<json> frames = RunCity("tests/data/drone/city_drone_recall.json", 560);
  ASSERT_EQ(frames.size(), 560u);
  // -1 means not seen yet. shownFrom takes the first frame with the notice and shownTo the first
  // one after it without, so a later reappearance would not move either.
  int shownFrom = -1, shownTo = -1;
  bool flown = false;
  for (size_t i = 0; i < frames.size(); ++i) {
    const json& v = frames[i]["values"];
    flown = flown || Flown(frames[i]);
    const bool notice = v["/HUD/DroneCallBack:transform.active"].get<bool>();
    if (notice && shownFrom < 0) {
      shownFrom = static_cast<int>(i);
      // These checks run once, in the notice's first frame: by then the drone must already be
      // hidden and the player back in control.
      EXPECT_TRUE(flown);
      EXPECT_FALSE(v["/Drone:transform.active"].get<bool>()) << "recalled: hidden";
      EXPECT_TRUE(v["Player:PlayerController.controlable"].get<bool>());
      EXPECT_LE(v["Player:PlayerController.distDr"].get<float>(), 4);
    }
    if (!notice && shownFrom >= 0 && shownTo < 0) shownTo = static_cast<int>(i);
  }
  ASSERT_GE(shownFrom, 0) << "no called-back notice";
  ASSERT_GT(shownTo, shownFrom) << "the notice never went";
  // The trace is counted at 60 frames per second: a notice on from frame 200 up to frame 380 gives
  // 180 / 60 = 3 s, while 176 frames, about 2.93 s, would fail.
  EXPECT_NEAR((shownTo - shownFrom) / 60.0, 3, 0.05);
  EXPECT_FALSE(frames.back()["values"]["/Drone:transform.active"].get<bool>());
}

}  // namespace
}  // namespace game

// The time trials played as a player would, through the freerun executable: the autopilot flies
// each route from its start signal to its finish; the best time and the ghost land in the data
// folder; a faster run replaces them and the ghost of the kept run retraces it; a run that skips
// a checkpoint does not count; a damaged record is set aside and the route still plays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/trials.h"
#include "tests/engine/temp_dir.h"

namespace game {
namespace {

using Json = nlohmann::json;

// Goes straight after --watch on the command line. The adjacent literals join into one string, so
// each begins with a space, and the quotes keep the shell from touching the names. The same names
// are the keys of a frame's values, so whatever a test reads from a frame must be listed here.
constexpr const char* kWatches =
    " 'Player:transform.position' 'TrialGhost:transform.position' 'TrialGhost:TrialGhost.showing'"
    " 'Trials:TrialControl.state' 'Trials:TrialControl.time' 'Trials:TrialControl.checkpoint'"
    " 'Trials:TrialControl.lastTime' 'Trials:TrialControl.counted' 'Trials:TrialControl.note'";

struct Flight {
  std::vector<Json> frames;  // traced values per frame
  std::string out;           // what the game printed
  // Needs at least one frame, which is why the tests assert that frames is not empty before
  // calling it.
  const Json& last() const { return frames.back(); }
};

// Flies the plan (a file of tests/data/trials, or one written to the scratch folder) on the
// route, with the data folder given.
Flight Fly(const std::string& route, const std::string& plan, const std::string& data,
           const fr::testing_support::TempDir& dir) {
  // A second flight with the same dir writes over these two files. Earlier flights stay usable
  // because Flight keeps the parsed frames and the output in memory.
  const std::string trace = dir.file("trace.jsonl"), out = dir.file("out.txt");
  // The cd makes relative plan paths, such as those from Plan, resolve from the source folder.
  // Error output joins the normal output in one file, so run.out holds both.
  const std::string cmd = "cd '" + std::string(FREERUN_SOURCE_DIR) + "' && '" + FREERUN_BINARY +
                          "' --headless --seed 1 --scene city --trial " + route + " --pilot '" +
                          plan + "' --data-dir '" + data + "' --trace '" + trace + "' --watch" +
                          kWatches + " > '" + out + "' 2>&1";
  Flight run;
  const int status = std::system(cmd.c_str());
  run.out = fr::read_text_file(out).value_or("");
  // An ASSERT can't be used in a function that returns a value, so a failed run is only noted here
  // and the flight is still returned, perhaps without frames.
  EXPECT_EQ(status, 0) << run.out;
  std::ifstream in(trace);
  // The trace holds one JSON object per line, and only its "values" part is kept.
  for (std::string line; std::getline(in, line);)
    run.frames.push_back(Json::parse(line)["values"]);
  if (run.frames.empty()) ADD_FAILURE() << "no frames traced: " << run.out;
  return run;
}

std::string Plan(const std::string& name) {
  return "tests/data/trials/" + name + ".plan.json";
}

fr::Vec3 At(const Json& v) {
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Gives nullopt both when there is no file and when its text doesn't parse as a record.
std::optional<fr::TrialRecord> Stored(const std::string& data, const std::string& route) {
  const auto text = fr::read_text_file(data + "/trials/" + route + ".json");
  return text ? fr::parse_trial_record(*text) : std::nullopt;
}

// Where the runner stood at each moment of the trial clock while the route ran.
std::map<long, fr::Vec3> Path(const Flight& run, const char* what) {
  std::map<long, fr::Vec3> path;
  // Frames outside the state "run" are left out, so that the countdown and the time after the
  // finish add no points. The key is the clock in whole milliseconds, rounded so that 0.0499999 s
  // and 0.05 s both become 50 and two flights can be matched by key. If two frames share a key,
  // the later one stays.
  for (const Json& f : run.frames) {
    if (f["Trials:TrialControl.state"] != "run") continue;
    path[std::lround(f["Trials:TrialControl.time"].get<double>() * 1000)] = At(f[what]);
  }
  return path;
}

TEST(TrialRun, EveryRouteFlownByItsPlanFinishesWithATimeThatCounts) {
  for (const char* route : {"rooftops", "guards", "backyard"}) {
    SCOPED_TRACE(route);
    // A new folder for each route means there is no earlier record, so the first run that counts
    // has to be noted as "New best".
    fr::testing_support::TempDir dir;
    const Flight run = Fly(route, Plan(route), dir.file("data"), dir);
    ASSERT_FALSE(run.frames.empty());
    EXPECT_EQ(run.frames.front()["Trials:TrialControl.state"], "countdown");
    const Json& end = run.last();
    EXPECT_EQ(end["Trials:TrialControl.state"], "finished");
    EXPECT_EQ(end["Trials:TrialControl.counted"], true);
    EXPECT_EQ(end["Trials:TrialControl.note"], "New best");
    const double time = end["Trials:TrialControl.lastTime"].get<double>();
    // A good run of a route takes half a minute to a minute and a half.
    EXPECT_GE(time, 30);
    EXPECT_LE(time, 90);
    const auto stored = Stored(dir.file("data"), route);
    ASSERT_TRUE(stored);
    EXPECT_NEAR(stored->best, time, 1e-3);
    EXPECT_FALSE(stored->ghost.samples.empty());
  }
}

TEST(TrialRun, AFasterRunReplacesTheBestAndTheGhostRetracesTheKeptRun) {
  fr::testing_support::TempDir dir;
  const std::string data = dir.file("data");
  // The slow run goes first and both flights share one data folder, so the fast run finds a best
  // to beat and a ghost to show.
  const Flight slow = Fly("rooftops", Plan("rooftops_slow"), data, dir);
  ASSERT_FALSE(slow.frames.empty());
  ASSERT_EQ(slow.last()["Trials:TrialControl.counted"], true);
  const double slowTime = slow.last()["Trials:TrialControl.lastTime"].get<double>();
  EXPECT_EQ(slow.frames[300]["TrialGhost:TrialGhost.showing"], false) << "no ghost before a best";

  const Flight fast = Fly("rooftops", Plan("rooftops"), data, dir);
  ASSERT_FALSE(fast.frames.empty());
  const double fastTime = fast.last()["Trials:TrialControl.lastTime"].get<double>();
  // The plans must differ by more than a second, so that the faster run wins clearly and not by
  // rounding.
  EXPECT_LT(fastTime, slowTime - 1);
  EXPECT_EQ(fast.last()["Trials:TrialControl.note"], "New best");
  const auto stored = Stored(data, "rooftops");
  ASSERT_TRUE(stored);
  EXPECT_NEAR(stored->best, fastTime, 1e-3);

  // During the fast run the ghost showed the slow run: at every recorded moment (a twentieth of
  // a second apart) within 5 cm of where the slow runner stood then.
  const std::map<long, fr::Vec3> runner = Path(slow, "Player:transform.position");
  // This path is the ghost's position against the fast run's clock, the one above the runner's
  // against the slow run's clock. Equal keys therefore mean the same moment since the start
  // signal.
  const std::map<long, fr::Vec3> ghost = Path(fast, "TrialGhost:transform.position");
  int compared = 0;
  for (const auto& [ms, at] : ghost) {
    // Only multiples of 50 ms are compared, where the ghost stands on a recorded sample and not on
    // a blend of two. Moments missing from the slow run are skipped.
    if (ms % 50 != 0 || !runner.count(ms)) continue;
    EXPECT_LE(fr::distance(at, runner.at(ms)), 0.05f) << "at " << ms << " ms";
    ++compared;
  }
  // Guards against a loop that compared next to nothing: 20 samples a second for 30 seconds is 600
  // moments.
  EXPECT_GT(compared, 20 * 30);

  // And the ghost kept now is the fast run's.
  const std::map<long, fr::Vec3> fastRunner = Path(fast, "Player:transform.position");
  int checked = 0;
  for (size_t i = 0; i < stored->ghost.samples.size(); ++i) {
    // Sample i belongs to the time i / rate: at 20 samples a second, sample 7 is at 350 ms.
    const long ms = std::lround(static_cast<double>(i) * 1000 / stored->ghost.rate);
    if (!fastRunner.count(ms)) continue;
    EXPECT_LE(fr::distance(stored->ghost.samples[i].position, fastRunner.at(ms)), 0.05f);
    ++checked;
  }
  EXPECT_GT(checked, 20 * 30);
}

TEST(TrialRun, ASlowerRunKeepsTheBest) {
  fr::testing_support::TempDir dir;
  const std::string data = dir.file("data");
  // The order is the reverse of the test before: the best is already there when the slower run
  // comes in. That run still counts, as it took every checkpoint, but its note stays empty and the
  // stored time is the fast one.
  const Flight fast = Fly("rooftops", Plan("rooftops"), data, dir);
  ASSERT_FALSE(fast.frames.empty());
  const Flight slow = Fly("rooftops", Plan("rooftops_slow"), data, dir);
  ASSERT_FALSE(slow.frames.empty());
  EXPECT_EQ(slow.last()["Trials:TrialControl.counted"], true);
  EXPECT_EQ(slow.last()["Trials:TrialControl.note"], "");
  const auto stored = Stored(data, "rooftops");
  ASSERT_TRUE(stored);
  EXPECT_NEAR(stored->best, fast.last()["Trials:TrialControl.lastTime"].get<double>(), 1e-3);
}

TEST(TrialRun, ARunThatSkipsACheckpointDoesNotCount) {
  fr::testing_support::TempDir dir;
  // Past the garage without climbing it, then straight to the finish.
  const std::string plan = dir.file("skip.plan.json");
  // The temporary stream closes at the end of this statement, so the plan is complete on disk
  // before the game starts. The first leg waits out the countdown by watching the state, and the
  // last one ends when the state becomes "finished".
  std::ofstream(plan) << R"({"legs": [
    {"until": "Trials:TrialControl.state", "is": "run", "timeout": 6},
    {"go": [35.0, 20.0], "gait": "sprint"},
    {"go": [35.0, -4.0], "gait": "sprint"},
    {"go": [37.0, -10.0], "gait": "sprint"},
    {"go": [37.0, -24.0], "gait": "sprint"},
    {"go": [22.5, -28.5], "gait": "sprint", "until": "Trials:TrialControl.state", "is": "finished",
     "timeout": 10},
    {"wait": 0.5}]})";
  const Flight run = Fly("guards", plan, dir.file("data"), dir);
  ASSERT_FALSE(run.frames.empty());
  EXPECT_EQ(run.last()["Trials:TrialControl.state"], "finished");
  EXPECT_EQ(run.last()["Trials:TrialControl.counted"], false);
  EXPECT_EQ(run.last()["Trials:TrialControl.note"], "Checkpoint missed");
  // Reaching the finish ends the run even with a checkpoint open, but the index doesn't move past
  // the one that was missed.
  EXPECT_EQ(run.last()["Trials:TrialControl.checkpoint"], 1) << "the garage roof stays next";
  // The folder started empty, so the absence of a file shows that a run that doesn't count stores
  // nothing.
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/trials/guards.json")));
}

TEST(TrialRun, ADamagedRecordIsSetAsideAndTheRouteStillPlays) {
  fr::testing_support::TempDir dir;
  // The game hasn't run in this folder yet, so the test makes the subfolder itself.
  std::filesystem::create_directories(dir.file("data/trials"));
  // Damaged in two ways: the time is text instead of a number, and the JSON breaks off inside the
  // ghost.
  std::ofstream(dir.file("data/trials/backyard.json")) << "{\"best\": \"fast\", \"ghost\": [";
  const Flight run = Fly("backyard", Plan("backyard"), dir.file("data"), dir);
  ASSERT_FALSE(run.frames.empty());
  EXPECT_NE(run.out.find("route record"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("is damaged"), std::string::npos) << run.out;
  EXPECT_EQ(run.last()["Trials:TrialControl.counted"], true);
  // The damaged text must survive unchanged under the new name, while the run's own record takes
  // the old name.
  EXPECT_EQ(fr::read_text_file(dir.file("data/trials/backyard.json.damaged")).value_or(""),
            "{\"best\": \"fast\", \"ghost\": [");
  const auto stored = Stored(dir.file("data"), "backyard");
  ASSERT_TRUE(stored);
  EXPECT_NEAR(stored->best, run.last()["Trials:TrialControl.lastTime"].get<double>(), 1e-3);
}

// A recording of a route keeps the route, so that replaying it (without --trial) plays the same
// run to the same finish.
TEST(TrialRun, ARecordedRouteReplaysToTheSameFinish) {
  fr::testing_support::TempDir dir;
  const std::string recording = dir.file("run.json");
  // The replay below gets neither --trial nor --pilot, so both the route and the input have to
  // come from the recording. Each command has its own data folder: the replay starts without a
  // best, and each run leaves a record to compare.
  const std::string flown = "cd '" + std::string(FREERUN_SOURCE_DIR) + "' && '" + FREERUN_BINARY +
                            "' --headless --scene city --trial backyard --pilot '" +
                            Plan("backyard") + "' --record '" + recording + "' --data-dir '" +
                            dir.file("flown") + "' > '" + dir.file("out.txt") + "' 2>&1";
  ASSERT_EQ(std::system(flown.c_str()), 0) << fr::read_text_file(dir.file("out.txt")).value_or("");
  const std::string trace = dir.file("trace.jsonl");
  const std::string replayed = "cd '" + std::string(FREERUN_SOURCE_DIR) + "' && '" +
                               FREERUN_BINARY + "' --headless --scene city --input '" + recording +
                               "' --data-dir '" + dir.file("replayed") + "' --trace '" + trace +
                               "' --watch" + kWatches + " > '" + dir.file("out.txt") + "' 2>&1";
  ASSERT_EQ(std::system(replayed.c_str()), 0)
      << fr::read_text_file(dir.file("out.txt")).value_or("");
  // Only the final line matters here, so the loop keeps overwriting it. It stays empty if nothing
  // was traced.
  std::string last;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    last = line;
  ASSERT_FALSE(last.empty());
  const Json end = Json::parse(last)["values"];
  EXPECT_EQ(end["Trials:TrialControl.state"], "finished");
  EXPECT_EQ(end["Trials:TrialControl.counted"], true);
  const auto flownBest = Stored(dir.file("flown"), "backyard");
  const auto replayedBest = Stored(dir.file("replayed"), "backyard");
  ASSERT_TRUE(flownBest && replayedBest);
  // Compared exactly and not within a tolerance, since a replay must give the very same time.
  EXPECT_EQ(flownBest->best, replayedBest->best);
}

TEST(TrialRun, TheFreeCityHasNoRouteUntilOneIsPicked) {
  fr::testing_support::TempDir dir;
  const std::string plan = dir.file("free.plan.json");
  std::ofstream(plan) << R"({"legs": [{"go": [2.15, -4.6], "gait": "jog"}, {"wait": 1}]})";
  const std::string trace = dir.file("trace.jsonl");
  const std::string cmd = "cd '" + std::string(FREERUN_SOURCE_DIR) + "' && '" + FREERUN_BINARY +
                          "' --headless --skip-intro --scene city --pilot '" + plan +
                          "' --data-dir '" + dir.file("data") + "' --trace '" + trace +
                          "' --watch" + kWatches + " > '" + dir.file("out.txt") + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(trace);
  int frames = 0;
  // The count goes up once per line read, and every frame is checked, so even a brief change of
  // state fails the test.
  for (std::string line; std::getline(in, line); ++frames) {
    const Json v = Json::parse(line)["values"];
    ASSERT_EQ(v["Trials:TrialControl.state"], "free");
    ASSERT_EQ(v["TrialGhost:TrialGhost.showing"], false);
  }
  // Without this an empty trace would pass, as the loop would have checked nothing.
  EXPECT_GT(frames, 60);
  EXPECT_FALSE(std::filesystem::exists(dir.file("data/trials")));
}

}  // namespace
}  // namespace game

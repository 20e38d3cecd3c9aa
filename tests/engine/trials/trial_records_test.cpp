// Route files and the records of the routes: what a route file must hold, records that survive a
// restart with their ghost, damaged or oversized files set aside, and the ghost's size cap.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/trials.h"
#include "tests/engine/temp_dir.h"

namespace fr {
namespace {

using testing_support::TempDir;

// The first box gives x as 4 then 2, so its corners must be sorted per axis to become a min and a
// max.
const char* kRoute = R"({
  "title": "The yard",
  "start": {"position": [1, 0, 2], "yaw": 90},
  "checkpoints": [{"name": "the wall", "box": [[4, 0, 0], [2, 3, 1]]},
                  {"name": "the roof", "box": [[0, 3, 0], [1, 5, 1]]}],
  "finish": {"name": "the gate", "box": [[9, 0, 9], [10, 2, 10]]}
})";

TEST(TrialRoute, AFileGivesItsStartGatesInOrderAndFinish) {
  const TrialRoute r = parse_trial_route(kRoute, "trials/yard.json");
  // The JSON holds no name: "yard" comes from the path trials/yard.json, without its folder and
  // extension.
  EXPECT_EQ(r.name, "yard");
  EXPECT_EQ(r.title, "The yard");
  EXPECT_EQ(r.start, Vec3(1, 0, 2));
  EXPECT_EQ(r.start_yaw, 90);
  ASSERT_EQ(r.checkpoints.size(), 2u);
  EXPECT_EQ(r.checkpoints[0].name, "the wall");
  EXPECT_EQ(r.checkpoints[0].box.min, Vec3(2, 0, 0));  // corners in any order
  EXPECT_EQ(r.checkpoints[0].box.max, Vec3(4, 3, 1));
  EXPECT_TRUE(r.checkpoints[0].box.contains({3, 1, 0.5f}));
  EXPECT_FALSE(r.checkpoints[0].box.contains({3, 3.5f, 0.5f}));
  EXPECT_EQ(r.finish.name, "the gate");
}

TEST(TrialRoute, AnIllFormedFileIsRefusedNamingWhatIsWrong) {
  struct Case {
    std::string text;
    const char* says;
  };
  // Several texts have more than one fault, so the table also fixes which is named first. The
  // misspelled key, for one, is reported although start, checkpoints and finish are missing too.
  const Case cases[] = {
      {"[1]", "a route is a JSON object"},
      {R"({"title": "x", "start": {"position": [0, 0, 0]}, "finish": {"name": "f", "box": [[0,0,0],[1,1,1]]}})",
       "\"checkpoints\""},
      {R"({"title": "x", "start": {"position": [0, 0]}, "checkpoints": [], "finish": {}})",
       "\"start\" \"position\""},
      {R"({"start": {"position": [0, 0, 0]}})", "\"title\""},
      {R"({"title": "x", "start": {"position": [0, 0, 0]}, "checkpoints": [{"name": "a"}], "finish": {}})",
       "checkpoints[0]"},
      {R"({"title": "x", "start": {"position": [0, 0, 0]},
           "checkpoints": [{"name": "a", "box": [[0, 0, 0], [1, 1, 1]]}]})",
       "\"finish\""},
      {R"({"title": "x", "tiltle": "y"})", "unknown key \"tiltle\""},
  };
  for (const Case& c : cases) {
    try {
      parse_trial_route(c.text, "trials/bad.json");
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const std::runtime_error& e) {
      // The message must carry both the file and the fault; either one alone fails the case.
      EXPECT_NE(std::string(e.what()).find("trials/bad.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// Builds the same record for the same count on each call, so a test can store one and call again
// for the expected values. A count of 0 still gives the times and the state names, with an empty
// ghost.
TrialRecord ARecord(size_t samples) {
  TrialRecord r;
  r.best = 41.2345;
  r.splits = {5.5, 12.25};
  r.ghost.rate = 20;
  r.ghost.states = {{"Idle", "Walk"}, {"Null", "Climb"}};
  for (size_t i = 0; i < samples; ++i) {
    GhostSample s;
    s.position = {static_cast<float>(i) * 0.1f, 3.0f, -7.5f};
    s.rotation = euler(0, static_cast<float>(i), 0);
    // The first layer plays a single state and leaves next at its default, which must read back as
    // -1. The second is caught partway through a blend from state 0 to state 1, so both forms of a
    // layer are stored. Times grow with the index: sample 4 is at 1.0.
    s.pose.layers = {{.current = 1, .current_time = 0.25f * static_cast<float>(i)},
                     {.current = 0,
                      .next = 1,
                      .current_time = 2,
                      .next_time = 0.1f,
                      .blend = 0.4f,
                      .weight = 0.5f}};
    r.ghost.samples.push_back(s);
  }
  return r;
}

TEST(TrialRecords, ARecordAndItsGhostSurviveARestart) {
  TempDir dir;
  {
    // The inner scope destroys this object before the next one is built on the same folder, so
    // what is read back must come from disk.
    TrialRecords records(dir.file("trials"));
    EXPECT_TRUE(records.get("yard").empty());
    ASSERT_TRUE(records.put("yard", ARecord(30)));
  }
  TrialRecords again(dir.file("trials"));
  const TrialRecord& r = again.get("yard");
  // The best time must come back almost exactly, while the ghost below is allowed small rounding
  // errors.
  EXPECT_NEAR(r.best, 41.2345, 1e-9);
  EXPECT_EQ(r.splits, (std::vector<double>{5.5, 12.25}));
  EXPECT_EQ(r.ghost.states, ARecord(0).ghost.states);
  // Stops the test here on a wrong count, since the loop indexes all 30 samples.
  ASSERT_EQ(r.ghost.samples.size(), 30u);
  const TrialRecord want = ARecord(30);
  for (size_t i = 0; i < 30; ++i) {
    const GhostSample& a = r.ghost.samples[i];
    const GhostSample& b = want.ghost.samples[i];
    EXPECT_LE(distance(a.position, b.position), 1e-4f);
    EXPECT_LE(angle(a.rotation, b.rotation), 0.01f);
    ASSERT_EQ(a.pose.layers.size(), 2u);
    EXPECT_EQ(a.pose.layers[0].current, 1);
    EXPECT_EQ(a.pose.layers[0].next, -1);
    EXPECT_NEAR(a.pose.layers[0].current_time, b.pose.layers[0].current_time, 1e-4f);
    EXPECT_EQ(a.pose.layers[1].next, 1);
    EXPECT_NEAR(a.pose.layers[1].blend, 0.4f, 1e-4f);
    EXPECT_NEAR(a.pose.layers[1].weight, 0.5f, 1e-4f);
  }
  EXPECT_EQ(list_files(dir.file("trials"), "*"),
            std::vector<std::string>{dir.file("trials/yard.json")});  // no temporary left
}

TEST(TrialRecords, ADamagedFileIsSetAsideWithOneWarningAndTheRouteHasNoBest) {
  const std::string cases[] = {
      "{\"best\": 12.5, \"ghost\": {",                                    // truncated
      "[12.5]",                                                           // not an object
      "{\"best\": \"fast\"}",                                             // not a time
      "{\"best\": -3}",                                                   // a negative time
      "{\"best\": 3, \"ghost\": {\"rate\": 20, \"samples\": [[1, 2]]}}",  // a short sample
      "{\"best\": 3, \"ghost\": {\"rate\": 0, \"samples\": []}}",         // no rate
      "{\"best\": 3, \"ghost\": {\"rate\": 20, \"samples\": [[0,0,0,1,0,0,0,[1,\"x\"]]]}}",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    // A new folder for each case, so a .damaged file left by an earlier text cannot satisfy the
    // check below.
    TempDir dir;
    std::filesystem::create_directories(dir.file("trials"));
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before the records look for it.
    std::ofstream(dir.file("trials/yard.json")) << text;
    // Capturing starts before the records are built, so a warning counts whether it comes from the
    // constructor or from get.
    LogCapture log;
    TrialRecords records(dir.file("trials"));
    EXPECT_TRUE(records.get("yard").empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::warning);
    EXPECT_TRUE(log.contains("route record"));
    EXPECT_EQ(read_text_file(dir.file("trials/yard.json.damaged")), text);
    // The next best is written afresh and read back.
    EXPECT_TRUE(records.put("yard", ARecord(2)));
    // A second object reads the file back, so the best held in memory by the first cannot hide a
    // failed write.
    EXPECT_NEAR(TrialRecords(dir.file("trials")).get("yard").best, 41.2345, 1e-9);
  }
}

TEST(TrialRecords, AFileOverTheCapIsSetAsideUnread) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("trials"));
  {
    // The padding alone is as long as the cap, and the keys around it push the file over. The
    // scope closes the stream, so the full size is on disk before the lookup.
    std::ofstream out(dir.file("trials/yard.json"));
    out << "{\"best\": 3, \"splits\": [], \"pad\": \"";
    out << std::string(TrialRecords::kMaxFileBytes, 'x') << "\"}";
  }
  LogCapture log;
  TrialRecords records(dir.file("trials"));
  EXPECT_TRUE(records.get("yard").empty());
  EXPECT_TRUE(log.contains("is damaged"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("trials/yard.json.damaged")));
}

TEST(TrialRecords, TheGhostIsCutToTheCapAndTheFileStaysUnderIt) {
  TempDir dir;
  TrialRecords records(dir.file("trials"));
  // Fifty samples too many do not make put fail: the ghost is shortened, and the copy in memory
  // has the same length as the one reloaded below.
  ASSERT_TRUE(records.put("yard", ARecord(TrialRecords::kMaxGhostSamples + 50)));
  EXPECT_EQ(records.get("yard").ghost.samples.size(), TrialRecords::kMaxGhostSamples);
  // The two caps must agree. If a full ghost made a file larger than kMaxFileBytes, the next load
  // would set that record aside as damaged, so a change to either cap or to the stored form of a
  // sample has to keep this true.
  EXPECT_LE(std::filesystem::file_size(dir.file("trials/yard.json")), TrialRecords::kMaxFileBytes);
  // Capturing starts after the put, so the empty log checked below speaks for the reload alone.
  LogCapture log;
  EXPECT_EQ(TrialRecords(dir.file("trials")).get("yard").ghost.samples.size(),
            TrialRecords::kMaxGhostSamples);
  EXPECT_TRUE(log.lines().empty());
}

TEST(TrialRecords, OnlyPlainRouteNamesAreLookedUpOnDisk) {
  TempDir dir;
  TrialRecords records(dir.file("trials"));
  // Letters, a hyphen, an underscore and a digit are all accepted in a name.
  EXPECT_EQ(records.file_of("roof-top_2"), dir.file("trials/roof-top_2.json"));
  // An empty name, a step up to the parent folder, a subfolder, a dot and a space are each
  // refused, both as a path and as a record to store.
  for (const char* name : {"", "../settings", "a/b", "a.json", "with space"}) {
    EXPECT_EQ(records.file_of(name), "") << name;
    EXPECT_FALSE(records.put(name, ARecord(1))) << name;
  }
  // This is where "../settings" would have landed, one level above the trials folder.
  EXPECT_FALSE(std::filesystem::exists(dir.file("settings.json")));
  EXPECT_TRUE(TrialRecords().put("anything", ARecord(1)));  // in memory only
}

}  // namespace
}  // namespace fr

// The real game on the city block, headless, with scripted input: the player sneaks along the
// square's low wall behind a guard and takes it down, or walks into the view of the guard who
// watches the street.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "tests/engine/temp_dir.h"

namespace game {
namespace {

using nlohmann::json;

// The city as it ships with the player placed at start, played with the input file; one entry
// of watched values per frame.
std::vector<json> PlayCity(const json& start, const std::string& input, int frames,
                           const std::string& watches) {
  // The changed scene, the game's data, the trace and its console output all go here; the shipped
  // city file is only read.
  fr::testing_support::TempDir dir;
  std::ifstream cityFile(std::string(FREERUN_SOURCE_DIR) + "/assets/scenes/city.json");
  json city = json::parse(cityFile);
  bool placed = false;
  for (json& o : city["objects"]) {
    if (o.value("name", "") == "Player") {
      o["position"] = start;
      placed = true;
    }
  }
  EXPECT_TRUE(placed) << "the city has no Player";
  std::ofstream(dir.file("city.json")) << city.dump();
  // The command changes to the source directory first, so the relative input paths that the tests
  // pass resolve from there. The watches are pasted in unquoted: a space-separated list turns into
  // one argument for each watched name.
  const std::string cmd = "cd " + std::string(FREERUN_SOURCE_DIR) + " && " + FREERUN_BINARY +
                          " --headless --skip-intro --scene-file " + dir.file("city.json") +
                          " --frames " + std::to_string(frames) + " --data-dir " +
                          dir.file("data") + " --input " + input + " --trace " +
                          dir.file("trace.jsonl") + " --watch " + watches + " >" +
                          dir.file("out.txt") + " 2>&1";
  std::vector<json> trace;
  // A failed run reports the game's own output and returns an empty trace. Callers assert that the
  // trace is not empty before they use front(), back() or an index.
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << fr::read_text_file(dir.file("out.txt")).value_or("");
    return trace;
  }
  std::ifstream in(dir.file("trace.jsonl"));
  for (std::string line; std::getline(in, line);)
    trace.push_back(json::parse(line)["values"]);
  EXPECT_EQ(trace.size(), static_cast<size_t>(frames));
  return trace;
}

bool Plays(const json& frame, const std::string& who, const std::string& state) {
  // A state counts from the frame its blend begins, when it is still the next state. Both names
  // must be among the watches, since reading a missing key of a const json is undefined behaviour.
  return frame[who + ":animator.0.current"] == state || frame[who + ":animator.0.next"] == state;
}

TEST(CityGuards, SneakingAlongTheWallBehindAGuardTakesItDownForGood) {
  const std::string g = "Guard_Square";
  const std::vector<json> frames =
      PlayCity({-15.5, 0, 3.3}, "tests/data/guards/city_sneak_takedown.json", 420,
               "Player:animator.0.current Player:animator.0.next " + g + ":animator.0.current " +
                   g + ":animator.0.next " + g + ":BoxCollider.enabled " + g +
                   ":EnemyAIControl.currentIndicator " + g + ":EnemyFOV.looking");
  ASSERT_FALSE(frames.empty());
  // The size stands for "not found" and also keeps the search going; the first match changes it
  // and so ends the loop.
  size_t takedown = frames.size();
  for (size_t i = 0; i < frames.size() && takedown == frames.size(); ++i) {
    if (Plays(frames[i], "Player", "Stealth_1")) takedown = i;
  }
  ASSERT_LT(takedown, frames.size()) << "the player never took the guard down";
  bool guardPlayed = false;
  int inConeAfter = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    const json& f = frames[i];
    // Up to the takedown the guard must neither have noticed the player nor lost its collider;
    // otherwise the sneaking itself would not have worked.
    if (i < takedown) {
      EXPECT_FALSE(f[g + ":EnemyFOV.looking"].get<bool>()) << "noticed at frame " << i;
      EXPECT_TRUE(f[g + ":BoxCollider.enabled"].get<bool>()) << i;
      continue;
    }
    guardPlayed = guardPlayed || Plays(f, g, "Stealth_1");
    // Checked from the takedown frame itself to the end of the run, so the collider has to go off
    // in the very frame the player's Stealth_1 first appears and must not come back.
    EXPECT_FALSE(f[g + ":BoxCollider.enabled"].get<bool>()) << i;
    EXPECT_TRUE(f[g + ":EnemyAIControl.currentIndicator"].is_null()) << i;
    if (f[g + ":EnemyFOV.looking"].get<bool>()) ++inConeAfter;
  }
  EXPECT_TRUE(guardPlayed) << "the guard never played its takedown";
  // Gives the indicator check above its meaning: the guard's vision goes on reporting the player
  // for more than 60 frames, and still no indicator appears.
  EXPECT_GT(inConeAfter, 60) << "the player stood in the fallen guard's cone for a second";
}

TEST(CityGuards, WalkingIntoAWatchingGuardsViewFillsItsMeterToTheLock) {
  const std::string g = "Guard_Street";
  const std::vector<json> frames =
      PlayCity({-0.5, 0, 26.5}, "tests/data/guards/city_walk_into_view.json", 260,
               g + ":EnemyFOV.looking " + g + ":EnemyAIControl.slevel " + g +
                   ":EnemyAIControl.playerGotIt " + g + ":EnemyAIControl.currentIndicator");
  ASSERT_FALSE(frames.empty());
  // With the first frame out of view, the first looking frame found below is a real change and not
  // the starting state.
  EXPECT_FALSE(frames.front()[g + ":EnemyFOV.looking"].get<bool>()) << "starts out of view";
  size_t seen = frames.size();
  for (size_t i = 0; i < frames.size() && seen == frames.size(); ++i) {
    if (frames[i][g + ":EnemyFOV.looking"].get<bool>()) seen = i;
  }
  ASSERT_LT(seen, frames.size()) << "never walked into view";
  float last = 0;
  size_t locked = frames.size();
  // Runs to the last frame, so the level must hold or rise after the lock as well.
  for (size_t i = seen; i < frames.size(); ++i) {
    const json& f = frames[i];
    const float level = f[g + ":EnemyAIControl.slevel"].get<float>();
    EXPECT_GE(level, last) << "the level only rises while the guard watches, frame " << i;
    // Vision and meter run in either order, so the indicator may come a frame after the look.
    if (i > seen) {
      EXPECT_FALSE(f[g + ":EnemyAIControl.currentIndicator"].is_null()) << i;
    }
    // Keeps the first locked frame; later frames with the flag set no longer match the size.
    if (locked == frames.size() && f[g + ":EnemyAIControl.playerGotIt"].get<bool>()) locked = i;
    last = level;
  }
  ASSERT_LT(locked, frames.size()) << "the meter never locked";
  EXPECT_EQ(frames.back()[g + ":EnemyAIControl.slevel"].get<float>(), 100);
  // The search for the lock starts at seen, so the unsigned difference cannot wrap. Even at the
  // fastest rise, 45 a second, going from 25 to 85 takes 60 / 45 = 1.33 s, about 80 frames, which
  // leaves room above the bound.
  EXPECT_GT(locked - seen, 60u) << "more than a second from the first look to the lock";
}

}  // namespace
}  // namespace game

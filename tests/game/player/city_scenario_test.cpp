// The real game on the city block, headless, with scripted input: the player starts on the 3 m
// drop deck, walks, sprints along it, runs off its end and lands in the street.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/game/city_run.h"

namespace game {
namespace {

// Where the deck's run starts: its far end, facing its drop at z = -2.
constexpr float kDeckStart[3] = {19.5f, 3, -14};

TEST(CityScenario, RunOffTheDropDeckFallsAndLandsInTheStreet) {
  // The city as it ships, with the player placed on the deck.
  test::CityRun run;
  run.start = {kDeckStart[0], kDeckStart[1], kDeckStart[2]};
  run.input_file = "tests/data/player/city_run_off_drop_deck.json";
  run.frames = 480;
  run.watches = {"Player:transform.position",
                 "Player:animator.1.current",
                 "Player:animator.1.next",
                 "Player:PlayerController.lastHeight",
                 "Player:PlayerController.currentHeight",
                 "Player:GroundDitector.isGrounded"};
  const std::vector<nlohmann::json> frames = test::PlayCity(run);
  ASSERT_EQ(frames.size(), 480u);

  auto state = [](const nlohmann::json& v) {
    return v.is_string()                         ? v.get<std::string>()
           : v.is_object() && v.contains("name") ? v["name"].get<std::string>()
                                                 : std::string();
  };
  int fallFrame = -1, landFrame = -1;
  float lowest = 1e9f, highest = -1e9f;
  for (size_t i = 0; i < frames.size(); ++i) {
    const nlohmann::json& f = frames[i];
    const std::string current = state(f["Player:animator.1.current"]);
    const std::string next = state(f["Player:animator.1.next"]);
    if (fallFrame < 0 && (current == "Fall_InPlace" || next == "Fall_InPlace")) fallFrame = int(i);
    const bool landing = current == "Fall_Land" || next == "Fall_Land" || current == "HardLand" ||
                         next == "HardLand";
    if (fallFrame >= 0 && landFrame < 0 && landing) landFrame = int(i);
    const float y = f["Player:transform.position"][1].get<float>();
    highest = std::max(highest, y);
    if (fallFrame >= 0) lowest = std::min(lowest, y);
  }
  ASSERT_GE(fallFrame, 0) << "no fall state on layer 1";
  ASSERT_GT(landFrame, fallFrame) << "no landing state after the fall";
  EXPECT_NEAR(highest, 3, 0.02f) << "started on the deck";
  EXPECT_GT(lowest, -0.05f) << "never below the street";
  const nlohmann::json& end = frames.back();
  // The capsule rolls round the deck's edge a little before it leaves it.
  EXPECT_NEAR(end["Player:PlayerController.lastHeight"].get<float>(), 3, 0.15f);
  EXPECT_TRUE(end["Player:GroundDitector.isGrounded"].get<bool>());
  EXPECT_NEAR(end["Player:transform.position"][1].get<float>(), 0, 0.02f);
  EXPECT_GT(end["Player:transform.position"][2].get<float>(), -2) << "beyond the deck's edge";
}

}  // namespace
}  // namespace game

// The real game in the city's back yard, headless, with scripted input: the player sprints from
// the pavement over the wooden deck, up the metal stair, across its landing and into the chain
// fence. The trace shows the footstep clip following the ground and the fence rattling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/game_types.h"
#include "platform/files.h"
#include "platform/physics.h"
#include "platform/sound.h"
#include "tests/game/city_run.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

TEST(CitySoundScenario, SprintingAcrossWoodAndMetalSwitchesTheFootstepClipAndRattlesTheFence) {
  // On the pavement south of the deck, facing north along the yard.
  test::CityRun run;
  run.start = {-27.5f, 0.15f, -11.5f};
  run.input_file = "tests/data/sound/city_across_wood_and_metal.json";
  run.frames = 330;
  run.watches = {"Player:transform.position", "PlayerSounds/FootSteps:AudioSource.clip",
                 "PlayerSounds/FootSteps:AudioSource.volume",
                 "PlayerSounds/FenceSound:AudioSource.clip"};
  const std::vector<nlohmann::json> frames = test::PlayCity(run);
  ASSERT_EQ(frames.size(), 330u);

  struct Change {
    std::string clip;
    float z = 0;
  };
  std::vector<Change> changes;
  float loudest = 0;
  int rattleFrame = -1;
  for (size_t i = 0; i < frames.size(); ++i) {
    const nlohmann::json& f = frames[i];
    const std::string clip = f["PlayerSounds/FootSteps:AudioSource.clip"].get<std::string>();
    const float z = f["Player:transform.position"][2].get<float>();
    if (changes.empty() || changes.back().clip != clip) changes.push_back({clip, z});
    loudest = std::max(loudest, f["PlayerSounds/FootSteps:AudioSource.volume"].get<float>());
    if (rattleFrame < 0 && f["PlayerSounds/FenceSound:AudioSource.clip"].is_string()) {
      rattleFrame = static_cast<int>(i);
    }
  }
  std::vector<std::string> clips;
  for (const Change& c : changes)
    clips.push_back(c.clip);
  ASSERT_EQ(clips, (std::vector<std::string>{"footsteps_concrete_loop", "footsteps_wood_loop",
                                             "footsteps_metal_loop", "footsteps_concrete_loop"}));
  // Where the deck (from z = -9), the stair (from z = -1) and the pavement beyond the landing
  // (from z = 6) begin, give or take the player's radius.
  EXPECT_NEAR(changes[1].z, -9, 0.4f);
  EXPECT_NEAR(changes[2].z, -1, 0.4f);
  EXPECT_NEAR(changes[3].z, 6, 0.4f);
  EXPECT_GT(loudest, 0.5f) << "the footsteps were heard";
  ASSERT_GE(rattleFrame, 0) << "the fence never rattled";
  const nlohmann::json& atFence = frames[static_cast<size_t>(rattleFrame)];
  EXPECT_NEAR(atFence["Player:transform.position"][2].get<float>(), 9.6f, 0.2f) << "at the fence";
}

// The yard's loose props rest silently; one dropped onto the pavement clangs once.
TEST(CitySoundScenario, TheYardsPropsRestSilentlyAndADroppedOneIsHeardOnce) {
  fr::register_game_types();
  fr::test::TestWorld w;
  load_scene_json(*w, test::ShippedCity(), "city.json");
  w.run_for(2);
  EXPECT_EQ(w->find("Audio Parent"), nullptr) << "a resting prop made a sound";

  fr::GameObject* bin = w->find_path("BackYard/MetalBin");
  ASSERT_NE(bin, nullptr);
  bin->transform().set_position(bin->transform().position() + fr::Vec3(0, 1.5f, 0));
  w.run_for(1);
  fr::GameObject* parent = w->find("Audio Parent");
  ASSERT_NE(parent, nullptr) << "the dropped bin made no sound";
  ASSERT_EQ(parent->transform().child_count(), 1);
  EXPECT_EQ(
      parent->transform().child(0)->object().get_component<fr::AudioSource>()->clip()->name().rfind(
          "bin_clang_", 0),
      0u);
}

}  // namespace
}  // namespace game

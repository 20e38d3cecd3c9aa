// The game's player with its sounds (the shipped PlayerSounds template) on a small level.
#pragma once

#include <string>

#include "game/sound/player_sound.h"
#include "platform/sound.h"
#include "tests/game/player/player_world.h"

namespace game::test {

// Puts the player sounds template into the level a test gives and finds its component and three
// sources by object name, so that tests can drive the player and read the sources directly.
struct SoundWorld : PlayerWorld {
  PlayerSound* sounds = nullptr;
  fr::AudioSource* footStep = nullptr;
  fr::AudioSource* fence = nullptr;
  fr::AudioSource* breathing = nullptr;

  SoundWorld(const std::string& level, fr::Vec3 start)
      : PlayerWorld(
            level + (level.empty() ? "" : ",") + R"({"template": "templates/player_sounds.json"})",
            start, "") {
    fr::GameObject* o = w->find("PlayerSounds");
    sounds = o->get_component<PlayerSound>();
    footStep = w->find("FootSteps")->get_component<fr::AudioSource>();
    fence = w->find("FenceSound")->get_component<fr::AudioSource>();
    breathing = w->find("Breathing")->get_component<fr::AudioSource>();
  }

  // The enum value is the index, so footstepClips must follow the order of Ground.
  const PlayerSound::audioInfo& ground(PlayerSound::Ground g) const {
    return sounds->footstepClips[static_cast<size_t>(g)];
  }
  // Gives an empty string while no clip is set.
  std::string footClip() const { return footStep->clip() ? footStep->clip()->name() : ""; }
  template <class T>
  T& soundState(std::string_view name) {
    return fr::test::field<T>(*sounds, name);
  }
};

// A flat floor under the whole test area.
inline std::string floor_box(const std::string& layer = "Ground") {
  // Its top lies at y = 0, and the layer can be changed to test another ground.
  return level_box("Floor", {-20, -1, -20}, {20, 0, 40}, layer);
}

}  // namespace game::test

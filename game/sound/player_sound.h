// The player's continuous sounds: a footstep loop that follows the ground material and the
// jog / sprint pace, a breathing loop that swells while moving and dies away some random seconds
// after a stop, and a rattle when the player runs into a fence.
#pragma once

#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace fr {
class Animator;
class AudioSource;
class CharacterController;
class SoundClip;
}  // namespace fr

namespace game {

class PlayerController;
class GroundDitector;

class PlayerSound : public fr::Behaviour {
 public:
  // The footstep loop of one ground material.
  struct audioInfo {
    fr::SoundClip* clips = nullptr;
    fr::Vec2 pitch{1, 1};  // x: jogging, y: sprinting
    float volume = 1;
    static void fields(fr::Fields<audioInfo>& f);
  };

  // Index into footstepClips by the layer of the ground under the player.
  enum Ground { other = 0, metal = 1, wood = 2, prop = 3, groundKinds = 4 };

  static void declare(fr::Fields<PlayerSound>& f);

  void start() override;
  void update() override;
  std::string validate() const override;

  fr::Ref<fr::AudioSource> footStep;
  std::vector<audioInfo> footstepClips;
  std::vector<fr::SoundClip*> fenceClip;
  fr::Ref<fr::AudioSource> fenceSound;
  fr::Ref<fr::AudioSource> breathing;
  fr::Vec2 breathOutCooldown{1, 5};

 private:
  void Footsteps(bool grounded);
  void Fence();
  void Breathing(bool grounded);
  int GroundMaterial(bool grounded) const;
  bool Moving(bool grounded) const { return grounded && (isWalking || isRunning); }

  PlayerController* pc = nullptr;
  GroundDitector* pcGD = nullptr;
  fr::Animator* anim = nullptr;
  fr::CharacterController* mover = nullptr;
  int layers_[groundKinds] = {-1, -1, -1, -1};  // the layer number of each material
  float breathCooldown = 0;
  float lastRandomBreath = 0;
  bool isWalking = false;
  bool isRunning = false;
};

}  // namespace game

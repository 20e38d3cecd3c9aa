/*
 * Drives three audio sources from the player's animator states, ground probe and controlable flag.
 * start finds the player and its components and looks up the ground layers; update then works out
 * whether the player is grounded and runs Footsteps, Fence and Breathing. Footsteps has to run
 * first, because it sets isWalking and isRunning, which Moving and Breathing read in the same
 * frame. The fades keep no state of their own: they move a source's present volume or pitch part
 * of the way to its target each frame.
 */
#include "game/sound/player_sound.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "game/player/ground_ditector.h"
#include "game/player/player_controller.h"
#include "game/player/tavon_utility.h"
#include "game/sound/clip_list.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/sound.h"
#include "platform/world.h"

namespace game {

namespace {

// "fence" anywhere in the name, in any case, without building a lower-cased copy.
bool NamesFence(std::string_view name) {
  constexpr std::string_view fence = "fence";
  // Lower-cases the name's character alone, so the pattern must already be lower case. The casts
  // matter because std::tolower is undefined for a negative char.
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
  };
  return std::search(name.begin(), name.end(), fence.begin(), fence.end(), same) != name.end();
}

}  // namespace

void PlayerSound::audioInfo::fields(fr::Fields<audioInfo>& f) {
  f.field("clips", &audioInfo::clips);
  f.field("pitch", &audioInfo::pitch);
  f.field("volume", &audioInfo::volume);
}

void PlayerSound::declare(fr::Fields<PlayerSound>& f) {
  f.field("footStep", &PlayerSound::footStep)
      .field("footstepClips", &PlayerSound::footstepClips)
      .field("fenceClip", &PlayerSound::fenceClip)
      .field("fenceSound", &PlayerSound::fenceSound)
      .field("breathing", &PlayerSound::breathing)
      .field("breathOutCooldown", &PlayerSound::breathOutCooldown)
      .state("breathCooldown", &PlayerSound::breathCooldown)
      .state("lastRandomBreath", &PlayerSound::lastRandomBreath)
      .state("isWalking", &PlayerSound::isWalking)
      .state("isRunning", &PlayerSound::isRunning);
}

std::string PlayerSound::validate() const {
  if (!footStep) return "footStep must name a sound source";
  if (!fenceSound) return "fenceSound must name a sound source";
  if (!breathing) return "breathing must name a sound source";
  // GroundMaterial returns 0 to 3 and Footsteps indexes with it unchecked, so a shorter list would
  // be read past its end. Extra entries are accepted.
  if (footstepClips.size() < groundKinds) {
    return "footstepClips must hold one entry for each ground (other, Metal, Wood, Prop), has " +
           std::to_string(footstepClips.size());
  }
  for (size_t i = 0; i < footstepClips.size(); ++i) {
    const std::string entry = "footstepClips[" + std::to_string(i) + "].";
    if (!footstepClips[i].clips) return entry + "clips is not set";
    if (std::string problem = fr::range_problem(entry + "volume", footstepClips[i].volume, 0, 1);
        !problem.empty())
      return problem;
  }
  if (std::string problem = ClipListProblem("fenceClip", fenceClip); !problem.empty()) {
    return problem;
  }
  // The negated comparison also rejects a NaN bound.
  if (!(breathOutCooldown.x <= breathOutCooldown.y)) {
    return "breathOutCooldown must not have its x above its y";
  }
  return fr::range_problem("breathOutCooldown", breathOutCooldown, 0, 3600);
}

void PlayerSound::start() {
  fr::World& w = world();
  pc = w.find_component<PlayerController>();
  if (pc) {
    anim = pc->get_component<fr::Animator>();
    pcGD = pc->get_component<GroundDitector>();
    mover = pc->get_component<fr::CharacterController>();
  }
  layers_[metal] = w.layer("Metal");
  layers_[wood] = w.layer("Wood");
  layers_[prop] = w.layer("Prop");
  // Draws the wait for the first stop; Breathing draws again only after breathCooldown has counted
  // some time.
  lastRandomBreath = w.random().range(breathOutCooldown.x, breathOutCooldown.y);
}

void PlayerSound::update() {
  // Without the player, its probe or the sources there is nothing to follow or to play.
  if (!pc || !anim || !pcGD || !footStep || !fenceSound || !breathing) return;
  const bool grounded = pc->controlable && pcGD->isGrounded;
  Footsteps(grounded);
  Fence();
  Breathing(grounded);
}

void PlayerSound::Footsteps(bool grounded) {
  isWalking = TAVONUtility::AnimationName(*anim, 0, "Jog") ||
              TAVONUtility::AnimationName(*anim, 0, "Jog_Start");
  isRunning = TAVONUtility::AnimationName(*anim, 0, "Sprint") ||
              TAVONUtility::AnimationName(*anim, 0, "Sprint_Start");
  // Steps sound only while layers 1 to 3 play one of these states; another state there fades the
  // loop out even if layer 0 still jogs or sprints.
  const bool freeFeet = (TAVONUtility::AnimationName(*anim, 1, "Null") ||
                         TAVONUtility::AnimationName(*anim, 1, "Run_Jump_Land") ||
                         TAVONUtility::AnimationName(*anim, 1, "Jog_Jump_Land")) &&
                        TAVONUtility::AnimationName(*anim, 2, "Null") &&
                        TAVONUtility::AnimationName(*anim, 3, "Null");
  const float dt = world().time().delta_time;
  fr::AudioSource& source = *footStep;
  if (freeFeet && Moving(grounded)) {
    const audioInfo& e = footstepClips[static_cast<size_t>(GroundMaterial(grounded))];
    // The step grows with frame time: at 60 frames a second, 7/60 closes about 12% of the
    // remaining gap per frame.
    source.pitch = fr::lerp(source.pitch, isRunning ? e.pitch.y : e.pitch.x, dt * 7);
    source.volume = fr::lerp(source.volume, e.volume, dt * 9);
    // The clip is set and played only when the ground's clip differs from the one in the source;
    // doing so each frame would keep starting the loop again.
    if (source.clip() != e.clips) {
      source.set_clip(e.clips);
      source.play();
    }
  } else {
    // Fades without stopping or clearing the clip, so moving again on the same ground raises the
    // volume with no new play call.
    source.volume = fr::lerp(source.volume, 0, dt * 9);
  }
}

int PlayerSound::GroundMaterial(bool grounded) const {
  if (!grounded) return other;
  fr::RaycastHit hit;
  // The ray starts 0.5 above the player's position, so ground level with the feet lies ahead of
  // it, and its length of 10 reaches 9.5 below that position.
  if (!world().physics().raycast(pc->transform().position() + fr::vec3::up * 0.5f, -fr::vec3::up,
                                 hit, 10, pcGD->groundLayer)) {
    return other;
  }
  const int layer = hit.object()->layer();
  for (int m : {prop, wood, metal}) {
    if (layer == layers_[m]) return m;
  }
  return other;
}

void PlayerSound::Fence() {
  // A rattle plays to its end before another can start, and moveY must be at least 0.7.
  if (fenceSound->is_playing() || anim->get_float("moveY") < 0.7f) return;
  const fr::Transform& t = pc->transform();
  // The ray leaves from the body's axis, so the radius is added to get past the body: a radius of
  // 0.3 gives a reach of 0.45. Without a mover, 0.15 is left.
  const float reach = (mover ? mover->radius() : 0) + 0.15f;
  fr::RaycastHit hit;
  if (!world().physics().raycast(t.position() + fr::vec3::up, t.forward(), hit, reach,
                                 pcGD->groundLayer)) {
    return;
  }
  if (!NamesFence(hit.object()->name())) return;
  const int i = world().random().range(0, static_cast<int>(fenceClip.size()));
  fenceSound->set_clip(fenceClip[static_cast<size_t>(i)]);
  fenceSound->play();
}

void PlayerSound::Breathing(bool grounded) {
  const float dt = world().time().delta_time;
  fr::AudioSource& source = *breathing;
  if (Moving(grounded)) {
    source.volume = fr::lerp(source.volume, isRunning ? 0.25f : 0.15f, dt * 3);
    source.pitch = fr::lerp(source.pitch, isRunning ? 0.99f : 0.85f, dt * 3);
    // breathCooldown is nonzero only after time spent not moving, so a new wait is drawn once when
    // movement resumes, not on each moving frame.
    if (breathCooldown != 0) {
      breathCooldown = 0;
      lastRandomBreath = world().random().range(breathOutCooldown.x, breathOutCooldown.y);
    }
  } else if (breathCooldown > lastRandomBreath) {
    // The breath holds its volume until the wait is over: with a draw of 3 it stays for about 3
    // seconds after a stop, then fades. Being in the air counts as not moving.
    source.volume = fr::lerp(source.volume, 0, dt * 2);
  } else {
    breathCooldown += dt;
  }
}

}  // namespace game

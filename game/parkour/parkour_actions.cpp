// The player's parkour moves and jumps, started from the probe's verdict. A move glues the
// player to a point on the obstacle for a fixed time with the character mover off, then lets the
// animation carry it and waits for the action layer to leave its "Parkour" states.
#include <string>
#include <string_view>

#include "game/player/ground_ditector.h"
#include "game/player/player_controller.h"
#include "game/player/tavon_utility.h"
#include "platform/animation.h"
#include "platform/physics.h"

namespace game {

namespace {

using State = ParkourInfo::ParkourState;

constexpr float kFallCooldown = 0.3f;

}  // namespace

void PlayerController::DoParkour(fr::Vec3 point, fr::Vec3 normal,
                                 ParkourInfo::ParkourState pstate) {
  if (canLadder || isLadder) return;
  // One move at a time: a call while a move is starting (its start delay, its cross-fade) or
  // playing would pick a second variant and its let-go would cut the first one's pull short.
  if (routine_running(parkourAction)) return;
  pPoint = point;
  pStateTemp = pstate;
  pNormal = normal;
  const bool hasNormal = normal != fr::vec3::zero;
  if (hasNormal && parkourPoint) {
    parkourPoint->transform().set_pose(point, fr::look_rotation(-normal));
  }

  if (pstate != State::none) {
    if (!hasNormal) return;
    isJumping = false;
    parkourAction = start_routine(DoParkourActions(pstate));
    return;
  }

  if (!groundD || !groundD->isGrounded || isJumping || runParkourTemp || !anim) return;
  const float moveY = anim->get_float("moveY");
  if (!(moveY > 0.25f)) return;
  nxtJump = static_cast<float>(world().time().time) + 0.3f;
  if (pinfo && pinfo->canDive && moveY > 0.5f) {
    int n = TAVONUtility::RandomInt(world(), "fallStunt", 1, 4);
    anim->cross_fade("SuperFall" + std::to_string(n), 0.2f);
  } else {
    anim->cross_fade(anim->get_bool("sprint") ? "Run_Jump" : "Jog_Jump", 0.04f);
  }
  // The horizontal drive is scaled by the air speed factor and the take-off speed set outright;
  // written without dividing by jumpVel.x, so a zero factor cannot turn the speed into NaN.
  playerSpeed = jumpVel.x;
  moveDir = {moveDir.x * jumpVel.x, jumpVel.y, moveDir.z * jumpVel.x};
  isJumping = true;
}

fr::Routine PlayerController::DoParkourActions(ParkourInfo::ParkourState pstatea) {
  const float now = static_cast<float>(world().time().time);
  const bool grounded = groundD && groundD->isGrounded;
  const bool acts = pstatea == State::climb || pstatea == State::climbOver ||
                    pstatea == State::step || (pstatea == State::slide && grounded);
  if (!acts) {
    fallCooldown = now + kFallCooldown;
    co_return;
  }

  if (pstatea == State::climb || pstatea == State::slide) co_await fr::wait_seconds(0.05f);

  // Take hold: the mover makes one last (empty) move so its state is fresh, then steps aside
  // while the pull places the player.
  switch (pstatea) {
    case State::climb:
      pSpeed = 9;
      break;
    case State::climbOver:
      pSpeed = 20;
      break;
    case State::step:
      pSpeed = 9;
      break;
    default:
      pSpeed = 14.5f;
      break;
  }
  if (characterController) {
    characterController->move(fr::vec3::zero);
    characterController->set_enabled(false);
  }
  pMove = true;
  pRot = true;

  auto fade = [this](std::string_view name, float duration) {
    if (anim) anim->cross_fade(name, duration);
  };
  float hold = 0;
  switch (pstatea) {
    case State::climb: {
      int n = TAVONUtility::RandomInt(world(), "climbInt", 0, 2);
      fade(n == 0 ? "Climb_1" : n == 1 ? "Climb_2" : "Climb_3", 0.075f);
      hold = 0.5f;
      break;
    }
    case State::climbOver:
      fade("ClimbOver", 0.075f);
      hold = 0.2f;
      break;
    case State::step: {
      if (!(groundD && groundD->isGrounded)) {
        fade("StepUp_1", 0.05f);
      } else if (anim && anim->get_float("moveY") < 0.1f) {
        fade("StepUp_2", 0.1f);
      } else if (TAVONUtility::RandomInt(world(), "stepInt", 0, 2) == 0) {
        fade("StepUp_3", 0.05f);
      } else {
        fade("StepUp_1", 0.1f);
      }
      hold = 0.2f;
      break;
    }
    default: {
      // Draw 5 plays no slide: the pull runs its time on whatever the layer shows.
      static constexpr const char* kSlides[] = {"Slide_4", "Slide_2", "Slide_3", "Slide_2",
                                                "Slide_5"};
      int n = TAVONUtility::RandomInt(world(), "slideInt", 0, 5);
      if (n >= 0 && n < 5) fade(kSlides[n], 0.1f);
      hold = 0.15f;
      break;
    }
  }
  co_await fr::wait_seconds(hold);

  pRot = false;
  pMove = false;
  co_await fr::wait_until([this] {
    return !anim || !anim->current_state(1).is_tag("Parkour") ||
           anim->next_state(1).is_name("Null");
  });
  if (characterController) characterController->set_enabled(true);
  fallCooldown = static_cast<float>(world().time().time) + kFallCooldown;
}

}  // namespace game

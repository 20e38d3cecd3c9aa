// The player's side of ladders: mounting, climbing and the bottom dismount, and the routine of the
// top dismount that the ladder runs.
#include "game/player/ground_ditector.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/physics.h"

namespace game {

void PlayerController::ClimbingLadder() {
  fr::Animator& a = *anim;
  const float vertical = world().input().axis("Vertical");
  isLadder = a.current_state(1).is_tag("Ladder");

  if (!isLadder) {
    if (canLadder && vertical > 0.5f && groundD->isGrounded) {
      canLadder = false;
      a.cross_fade("Ladder_Start", 0.05f);
    }
    a.set_float("ladder", 0);
    return;
  }

  canLadder = false;
  a.set_float("ladder", vertical);

  if (currentHeight < 0.35f && vertical < 0 && !a.current_state(1).is_name("Ladder_Exit") &&
      !a.next_state(1).is_name("Ladder_Exit")) {
    a.cross_fade("Ladder_Exit", 0.03f);
    isLadder = false;
  }
}

fr::Routine PlayerController::ladderEnd() {
  // Runs on the ladder's behaviour, so it must not outlive the player it points at.
  const fr::Ref<PlayerController> self(this);
  if (characterController) characterController->set_enabled(false);
  co_await fr::wait_seconds(1);
  co_await fr::wait_until([self] {
    return !self || !self->anim || !self->anim->current_state(1).is_tag("Ladder_End");
  });
  if (self && self->characterController) self->characterController->set_enabled(true);
}

}  // namespace game

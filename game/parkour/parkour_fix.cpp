/*
 * Copies this state's offset into the player's currentFix on entry; an object without a
 * PlayerController is left alone.
 */
#include "game/parkour/parkour_fix.h"

#include "game/player/player_controller.h"

namespace game {

void ParkourFix::on_state_enter(fr::Animator& animator, const fr::AnimatorStateInfo&, int) {
  if (PlayerController* player = animator.object().get_component<PlayerController>()) {
    player->currentFix = parkourFix;
  }
}

}  // namespace game

/*
 * On entering an animation state, hands the configured step and delay to the PlayerController on
 * the animator's own object; without one, nothing happens.
 */
#include "game/drone/drone_anim_state.h"

#include "game/player/player_controller.h"

namespace game {

void DroneAnimState::on_state_enter(fr::Animator& animator, const fr::AnimatorStateInfo&, int) {
  if (PlayerController* player = animator.object().get_component<PlayerController>()) {
    player->RCControlEvent(state, time);
  }
}

std::string DroneAnimState::validate() const {
  return fr::range_problem("time", time, 0, 3600);
}

}  // namespace game

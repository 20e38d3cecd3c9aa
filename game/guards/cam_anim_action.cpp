#include "game/guards/cam_anim_action.h"

#include "game/hud/hud_control.h"
#include "game/player/player_controller.h"
#include "platform/log.h"
#include "platform/world.h"

namespace game {

void CamAnimAction::on_state_enter(fr::Animator& animator, const fr::AnimatorStateInfo&, int) {
  fr::World& w = animator.world();
  fr::Animator* camAnim = nullptr;
  if (fr::GameObject* cam = w.main_camera()) {
    if (fr::Transform* parent = cam->transform().parent()) {
      camAnim = parent->object().get_component<fr::Animator>();
    }
  }
  if (!camAnim) {
    fr::log_info("Error while getting Animator on Camera");
  } else if (!animName.empty()) {
    camAnim->cross_fade(animName, 0.01f);
  }

  if (damage == 0) return;
  // Hooks are shared by every animator of a controller, so this state may play on a character
  // without a player (a guard): only a player has a HUD to bleed on.
  PlayerController* player = animator.object().get_component<PlayerController>();
  if (player && player->hud) player->hud->BloodOnScreen(damageTime, damage);
}

// The blood it hands the HUD is an overlay's alpha, for a time.
std::string CamAnimAction::validate() const {
  return fr::first_problem({fr::range_problem("damage", damage, 0, 1),
                            fr::range_problem("damageTime", damageTime, 0, 3600)});
}

}  // namespace game

/*
 * Ties each class to a string equal to its class name. CamAnimAction goes through register_hook,
 * the other three through register_type.
 */
#include "game/guards/register.h"

#include "game/guards/cam_anim_action.h"
#include "game/guards/enemy_ai_control.h"
#include "game/guards/enemy_fov.h"
#include "game/guards/enemy_indicator.h"
#include "platform/animation.h"

namespace game {

void register_guard_types() {
  fr::register_type<EnemyFOV>("EnemyFOV");
  fr::register_type<EnemyAIControl>("EnemyAIControl");
  fr::register_type<EnemyIndicator>("EnemyIndicator");
  fr::register_hook<CamAnimAction>("CamAnimAction");
}

}  // namespace game

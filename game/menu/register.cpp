/*
 * Ties the menu's behaviour classes to the names the engine knows them by. Each name is a separate
 * string literal, so renaming a class leaves its registered name unchanged until the string is
 * edited too.
 */
#include "game/menu/register.h"

#include "game/menu/frame_animator.h"
#include "game/menu/game_settings.h"
#include "game/menu/hints_switch.h"
#include "game/menu/pause_menu.h"
#include "game/menu/reduce_resolution_on_start.h"
#include "game/menu/scene_loader.h"
#include "platform/scene.h"

namespace game {

void register_menu_types() {
  fr::register_type<GameSettings>("GameSettings");
  fr::register_type<ReduceResolutionOnStart>("ReduceResolutionOnStart");
  fr::register_type<SceneLoader>("SceneLoader");
  fr::register_type<FrameAnimator>("FrameAnimator");
  fr::register_type<PauseMenu>("PauseMenu");
  fr::register_type<HintsSwitch>("HintsSwitch");
}

}  // namespace game

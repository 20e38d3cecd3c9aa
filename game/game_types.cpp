/*
 * Calls the registration function of one game module after another, so that a single call makes
 * the behaviours and hooks of all of them known to the engine by name.
 */
#include "game/game_types.h"

#include "game/camera/register.h"
#include "game/drone/register.h"
#include "game/guards/register.h"
#include "game/hud/register.h"
#include "game/intro/register.h"
#include "game/menu/register.h"
#include "game/parkour/register.h"
#include "game/player/register.h"
#include "game/sound/register.h"
#include "game/tools/register.h"
#include "game/trials/register.h"
#include "game/ui_tween/register.h"

namespace fr {

// A new module needs its header included above and its own call here.
void register_game_types() {
  game::register_player_types();
  game::register_parkour_types();
  game::register_camera_types();
  game::register_menu_types();
  game::register_drone_types();
  game::register_hud_types();
  game::register_sound_types();
  game::register_guard_types();
  game::register_intro_types();
  game::register_ui_tween_types();
  game::register_tool_types();
  game::register_trial_types();
}

}  // namespace fr

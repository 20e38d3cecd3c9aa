/*
 * Makes HUDControl known to the engine under its class name.
 */
#include "game/hud/register.h"

#include "game/hud/hud_control.h"

namespace game {

void register_hud_types() {
  fr::register_type<HUDControl>("HUDControl");
}

}  // namespace game

/*
 * Registers the parkour probe as a behaviour and the animation offset as a state hook.
 */
#include "game/parkour/register.h"

#include "game/parkour/parkour_fix.h"
#include "game/parkour/parkour_info.h"
#include "platform/animation.h"

namespace game {

void register_parkour_types() {
  fr::register_type<ParkourInfo>("ParkourInfo");
  fr::register_hook<ParkourFix>("ParkourFix");
}

}  // namespace game

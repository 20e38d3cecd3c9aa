/*
 * Registers the drone behaviour as a type, and its animation state hook through the separate hook
 * call.
 */
#include "game/drone/register.h"

#include "game/drone/drone_anim_state.h"
#include "game/drone/drone_control.h"
#include "platform/animation.h"

namespace game {

void register_drone_types() {
  fr::register_type<DroneControl>("DroneControl");
  fr::register_hook<DroneAnimState>("DroneAnimState");
}

}  // namespace game

#include "game/drone/register.h"

#include "game/drone/drone_control.h"

namespace game {

void register_drone_types() {
  fr::register_type<DroneControl>("DroneControl");
}

}  // namespace game

// The registration of the game types that the camera tests' scenes name.
#pragma once

#include "game/camera/register.h"
#include "game/hud/register.h"
#include "game/player/register.h"

namespace game::camera_test {

inline void register_types() {
  register_player_types();
  register_camera_types();
  register_hud_types();
}

}  // namespace game::camera_test

/*
 * Ties the camera behaviours to the string names the engine registers them under; a new one needs
 * its own line here.
 */
#include "game/camera/register.h"

#include "game/camera/minimap_camera.h"
#include "game/camera/player_camera.h"
#include "game/camera/player_camera_fix.h"

namespace game {

void register_camera_types() {
  fr::register_type<PlayerCamera>("PlayerCamera");
  fr::register_type<PlayerCameraFix>("PlayerCameraFix");
  fr::register_type<MinimapCamera>("MinimapCamera");
}

}  // namespace game

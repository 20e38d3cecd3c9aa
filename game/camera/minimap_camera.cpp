/*
 * Sets its place above the player outright each frame but limits how fast it turns, so the map
 * stays centred while its heading may lag behind a quick camera turn.
 */
#include "game/camera/minimap_camera.h"

#include "platform/world.h"

namespace game {

void MinimapCamera::declare(fr::Fields<MinimapCamera>& f) {
  f.field("player", &MinimapCamera::player);
  f.field("playerCamera", &MinimapCamera::playerCamera);
  f.field("Height", &MinimapCamera::Height);
  f.field("RotationDump", &MinimapCamera::RotationDump);
}

std::string MinimapCamera::validate() const {
  return fr::first_problem({fr::range_problem("Height", Height, -1000, 10000),
                            fr::range_problem("RotationDump", RotationDump, 0, 1000)});
}

void MinimapCamera::late_update() {
  if (!player || !playerCamera) return;
  fr::Transform& t = transform();
  t.set_position(player->transform().position() + fr::vec3::up * Height);
  const float heading = playerCamera->transform().euler_angles().y;
  // Pitch 90 looks straight down, which leaves the yaw to turn the picture. The default
  // RotationDump of 20 allows a step of 200 per second.
  const fr::Quat wanted = fr::euler(90, heading, 0);
  // Real time, so the map keeps turning at its pace in slow motion.
  t.set_rotation(fr::rotate_towards(t.rotation(), wanted,
                                    RotationDump * 10 * world().time().unscaled_delta_time));
}

}  // namespace game

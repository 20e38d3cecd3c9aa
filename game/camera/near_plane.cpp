/*
 * Works out the near plane's reach and the picture's aspect that it depends on.
 */
#include "game/camera/near_plane.h"

#include <algorithm>
#include <cmath>

namespace game {

float NearPlaneHalfDiagonal(const fr::Camera& cam, float aspect) {
  const float halfHeight = cam.near_clip_plane * std::tan(cam.vertical_fov(aspect) * 0.5f);
  // Half the width is halfHeight * aspect, so Pythagoras gives this factor: about 2.04 at 16:9.
  return halfHeight * std::sqrt(1 + aspect * aspect);
}

float ScreenAspect(fr::World& world) {
  if (world.has_renderer()) {
    const fr::Resolution r = world.renderer().resolution();
    if (r.width > 0 && r.height > 0)
      return static_cast<float>(r.width) / static_cast<float>(r.height);
  }
  // Without a usable renderer size the input's screen size serves, and failing that a square.
  const fr::Vec2 screen = world.input().screen_size();
  return screen.y > 0 ? screen.x / screen.y : 1.0f;
}

}  // namespace game

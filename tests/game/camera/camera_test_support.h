// The registration of the game types that the camera tests' scenes name, and the geometry the
// wall tests measure the camera's picture with.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "game/camera/register.h"
#include "game/hud/register.h"
#include "game/player/register.h"
#include "platform/render.h"
#include "platform/world.h"

namespace game::camera_test {

inline void register_types() {
  register_player_types();
  register_camera_types();
  register_hud_types();
}

// Width / height of the picture the renderer draws.
inline float Aspect(fr::World& world) {
  const fr::Resolution r = world.renderer().resolution();
  return static_cast<float>(r.width) / static_cast<float>(r.height);
}

// The corners of a camera's near plane in the world, then its centre, for a camera at eye turned
// by rotation with a vertical field of view of fov degrees.
inline std::array<fr::Vec3, 5> NearPlane(fr::Vec3 eye, fr::Quat rotation, float fov, float near,
                                         float aspect) {
  const float up = near * std::tan(fov * 0.5f * fr::kDeg2Rad);
  const float right = up * aspect;
  const fr::Vec3 centre = eye + fr::rotate(rotation, fr::vec3::forward) * near;
  std::array<fr::Vec3, 5> points;
  for (int i = 0; i < 4; ++i) {
    points[static_cast<size_t>(i)] =
        centre + fr::rotate(rotation, fr::vec3::right) * (i % 2 ? right : -right) +
        fr::rotate(rotation, fr::vec3::up) * (i / 2 ? up : -up);
  }
  points[4] = centre;
  return points;
}

inline std::array<fr::Vec3, 5> NearPlane(const fr::Camera& cam, float aspect) {
  const fr::Transform& t = cam.transform();
  return NearPlane(t.position(), t.rotation(), cam.field_of_view, cam.near_clip_plane, aspect);
}

// How far p lies outside the box from min to max; negative inside, by the depth.
inline float Gap(fr::Vec3 p, fr::Vec3 min, fr::Vec3 max) {
  const fr::Vec3 out = glm::max(min - p, p - max);
  const fr::Vec3 outside = glm::max(out, fr::Vec3(0));
  const float inside = std::min(std::max(out.x, std::max(out.y, out.z)), 0.0f);
  return fr::length(outside) + inside;
}

}  // namespace game::camera_test

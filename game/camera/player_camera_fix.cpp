#include "game/camera/player_camera_fix.h"

#include <algorithm>
#include <limits>

#include "game/camera/near_plane.h"
#include "platform/render.h"
#include "platform/world.h"

namespace game {

void PlayerCameraFix::declare(fr::Fields<PlayerCameraFix>& f) {
  f.field("clipMoveTime", &PlayerCameraFix::clipMoveTime);
  f.field("returnTime", &PlayerCameraFix::returnTime);
  f.field("sphereCastRadius", &PlayerCameraFix::sphereCastRadius);
  f.field("closestDistance", &PlayerCameraFix::closestDistance);
  f.state("protecting", &PlayerCameraFix::protecting_);
  f.field("dontClipTag", &PlayerCameraFix::dontClipTag);
  f.field("m_Cam", &PlayerCameraFix::m_Cam);
  f.field("m_Pivot", &PlayerCameraFix::m_Pivot);
  f.field("m_OriginalDist", &PlayerCameraFix::m_OriginalDist);
  f.state("m_MoveVelocity", &PlayerCameraFix::m_MoveVelocity);
  f.state("m_CurrentDist", &PlayerCameraFix::m_CurrentDist);
  f.state("m_Ray", &PlayerCameraFix::m_Ray);
  f.field("mask", &PlayerCameraFix::mask);
}

void PlayerCameraFix::start() {
  m_CurrentDist = m_OriginalDist;
  m_RayHitComparer = RayHitComparer{};
}

bool PlayerCameraFix::Solid(const fr::Collider& collider) const {
  if (collider.is_trigger()) return false;
  const fr::Rigidbody* body = collider.attached_rigidbody();
  return !(body && body->object().compare_tag(dontClipTag));
}

float PlayerCameraFix::ProbeRadius() {
  const fr::Camera* cam = m_Cam->get_component<fr::Camera>();
  if (!cam) return sphereCastRadius;
  return std::max(sphereCastRadius, NearPlaneHalfDiagonal(*cam, ScreenAspect(world())));
}

void PlayerCameraFix::late_update() {
  if (!m_Pivot || !m_Cam) return;
  fr::Physics& physics = world().physics();
  const fr::Transform& pivot = m_Pivot->transform();
  const fr::Vec3 forward = pivot.forward();
  // The probe is as wide as the camera's near plane: a thinner one lets a wall beside the
  // camera's line into the corners of the picture.
  const float radius = ProbeRadius();

  float target = m_OriginalDist;
  m_Ray.origin = pivot.position() + forward * radius;
  m_Ray.direction = -forward;

  physics.overlap_sphere(m_Ray.origin, radius, overlaps_, mask);
  bool startBlocked = false;
  for (const fr::Collider* c : overlaps_) {
    if (Solid(*c)) {
      startBlocked = true;
      break;
    }
  }

  if (startBlocked) {
    // The pivot sits inside something: a sphere would report it at its start, so probe with a
    // thin ray from a little further forward instead, as far back as the camera may go.
    m_Ray.origin += forward * radius;
    physics.raycast_all(m_Ray.origin, m_Ray.direction, m_Hits, m_OriginalDist + 2 * radius, mask);
  } else {
    physics.sphere_cast_all(m_Ray.origin, radius, m_Ray.direction, m_Hits, m_OriginalDist + radius,
                            mask);
  }

  std::sort(m_Hits.begin(), m_Hits.end(), m_RayHitComparer);

  float nearest = std::numeric_limits<float>::infinity();
  bool hitSomething = false;
  for (const fr::RaycastHit& hit : m_Hits) {
    if (hit.distance < nearest && hit.collider && Solid(*hit.collider)) {
      nearest = hit.distance;
      target = -pivot.inverse_transform_point(hit.point).z;
      hitSomething = true;
    }
  }

  protecting_ = hitSomething;

  const float dt = world().time().delta_time;
  m_CurrentDist = fr::smooth_damp(m_CurrentDist, target, m_MoveVelocity,
                                  m_CurrentDist > target ? clipMoveTime : returnTime, dt);
  // The nearest allowed distance wins when the wanted distance is shorter still.
  m_CurrentDist = std::max(closestDistance, std::min(m_CurrentDist, m_OriginalDist));
  // The camera itself never goes farther out than the obstacle leaves room for: not to the
  // closest distance, and not while the eased distance is still coming in, which would leave
  // the near plane in the wall for those frames, as whenever the camera turns towards one.
  const float placed = hitSomething ? std::min(target, m_CurrentDist) : m_CurrentDist;
  m_Cam->transform().set_local_position(fr::Vec3(0, 0, -placed));
}

}  // namespace game

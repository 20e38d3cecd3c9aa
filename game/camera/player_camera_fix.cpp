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
  f.state("lookAhead", &PlayerCameraFix::lookAhead);
  f.state("aheadRig", &PlayerCameraFix::aheadRig);
  f.state("aheadForward", &PlayerCameraFix::aheadForward);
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

float PlayerCameraFix::Probe(fr::Vec3 pivot, fr::Vec3 forward, float radius, bool& obstacle) {
  fr::Physics& physics = world().physics();
  float target = m_OriginalDist;
  m_Ray.origin = pivot + forward * radius;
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
  obstacle = false;
  for (const fr::RaycastHit& hit : m_Hits) {
    if (hit.distance < nearest && hit.collider && Solid(*hit.collider)) {
      nearest = hit.distance;
      target = -fr::dot(hit.point - pivot, forward);
      obstacle = true;
    }
  }
  return target;
}

void PlayerCameraFix::late_update() {
  if (!m_Pivot || !m_Cam) return;
  const fr::Transform& pivot = m_Pivot->transform();
  const fr::Vec3 forward = pivot.forward();
  const float dt = world().time().delta_time;
  // The probe is as wide as the camera's near plane: a thinner one lets a wall beside the
  // camera's line into the corners of the picture.
  const float radius = ProbeRadius();

  // Turning towards a wall that runs nearly along the camera's line, the room behind the pivot
  // shrinks faster than any easing follows: the easing aims at the room there will be a moment
  // from now, so that the wall never has to snap the camera in.
  float ahead = m_OriginalDist;
  bool aheadObstacle = false;
  if (lookAhead) {
    const fr::Vec3 aheadPivot = aheadRig + (pivot.position() - transform().position());
    ahead = Probe(aheadPivot, aheadForward, radius, aheadObstacle);
  }

  bool hitSomething = false;
  const float target = Probe(pivot.position(), forward, radius, hitSomething);

  protecting_ = hitSomething;

  // The closest distance keeps the camera off the player's head, except where a wall leaves
  // less room still, now or a moment from now.
  float room = std::numeric_limits<float>::infinity();
  if (hitSomething) room = target;
  if (aheadObstacle) room = std::min(room, ahead);
  const float goal =
      std::min(std::max(closestDistance, std::min({ahead, target, m_OriginalDist})), room);
  m_CurrentDist = fr::smooth_damp(m_CurrentDist, goal, m_MoveVelocity,
                                  m_CurrentDist > goal ? clipMoveTime : returnTime, dt);
  m_CurrentDist = std::min(m_CurrentDist, m_OriginalDist);
  // The camera itself never goes farther out than the obstacle leaves room for, also while the
  // eased distance is still coming in, which would leave the near plane in the wall for those
  // frames. The easing goes on from where the camera is, so it eases back out from there.
  const float placed = hitSomething ? std::min(target, m_CurrentDist) : m_CurrentDist;
  if (placed < m_CurrentDist) {
    m_CurrentDist = placed;
    m_MoveVelocity = 0;
  }
  m_Cam->transform().set_local_position(fr::Vec3(0, 0, -placed));
}

}  // namespace game

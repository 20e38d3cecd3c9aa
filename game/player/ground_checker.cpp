/*
 * Takes a slope reading from a wide sphere cast, then lets two thin rays correct its angle, so a
 * single edge or bump counts for less. fixed_update picks the origin and CheckGround measures,
 * leaving the results in groundSlopeAngle and groundSlopeDir; the direction comes from the sphere
 * alone.
 */
#include "game/player/ground_checker.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace game {

void GroundChecker::declare(fr::Fields<GroundChecker>& f) {
  f.field("groundSlopeAngle", &GroundChecker::groundSlopeAngle);
  f.field("groundSlopeDir", &GroundChecker::groundSlopeDir);
  f.field("showDebug", &GroundChecker::showDebug);
  f.field("castingMask", &GroundChecker::castingMask);
  f.field("startDistanceFromBottom", &GroundChecker::startDistanceFromBottom);
  f.field("sphereCastRadius", &GroundChecker::sphereCastRadius);
  f.field("sphereCastDistance", &GroundChecker::sphereCastDistance);
  f.field("raycastLength", &GroundChecker::raycastLength);
  f.field("rayOriginOffset1", &GroundChecker::rayOriginOffset1);
  f.field("rayOriginOffset2", &GroundChecker::rayOriginOffset2);
  f.state("controller", &GroundChecker::controller);
}

void GroundChecker::awake() {
  controller.reset(get_component<fr::CharacterController>());
  if (!controller) fr::log_error("GroundChecker did not find a CharacterController component.");
}

void GroundChecker::fixed_update() {
  // Airborne characters keep their last reading.
  if (!controller || !controller->grounded()) return;
  const fr::Vec3 p = transform().position();
  // With height 2 and the default 0.2, the origin lies 0.8 below the position.
  CheckGround({p.x, p.y - controller->height() * 0.5f + startDistanceFromBottom, p.z});
}

void GroundChecker::CheckGround(fr::Vec3 origin) {
  fr::Physics& physics = world().physics();
  fr::RaycastHit hit;
  if (physics.sphere_cast(origin, sphereCastRadius, fr::vec3::down, &hit, sphereCastDistance,
                          castingMask)) {
    groundSlopeAngle = fr::angle(hit.normal, fr::vec3::up);
    // The double cross product projects down onto the surface: normal (0.6, 0.8, 0) gives (0.48,
    // -0.36, 0). Its length is the sine of the slope, so flat ground gives zero and the result is
    // not a unit vector.
    groundSlopeDir = fr::cross(fr::cross(hit.normal, fr::vec3::down), hit.normal);
  }

  // The rays only refine the angle; their offsets are in world axes.
  const fr::LayerMask rays = physics.default_raycast_mask();
  if (!physics.raycast(origin + rayOriginOffset1, fr::vec3::down, &hit, raycastLength, rays)) {
    return;
  }
  const float angleA = fr::angle(hit.normal, fr::vec3::up);
  if (!physics.raycast(origin + rayOriginOffset2, fr::vec3::down, &hit, raycastLength, rays)) {
    groundSlopeAngle = (angleA + groundSlopeAngle) * 0.5f;
    return;
  }
  const float angleB = fr::angle(hit.normal, fr::vec3::up);
  float angles[3] = {groundSlopeAngle, angleA, angleB};
  std::sort(angles, angles + 3);
  // The median discards one outlier: 10, 12 and 60 give 12.
  groundSlopeAngle = angles[1];
}

}  // namespace game

/*
 * Runs the probe in one chosen pass: the three frame callbacks all test UpdateType, and just the
 * matching one goes on to Probe. Probe merges the sphere cast and the ray into isGrounded, which
 * PlayerController reads for drone launches and landing smoke; a reader that runs before the probe
 * sees the previous result.
 */
#include "game/player/ground_ditector.h"

#include "platform/physics.h"
#include "platform/world.h"

namespace game {
namespace {
constexpr fr::Color kGroundedColor{1, 0, 0, 1};
constexpr fr::Color kAirborneColor{0, 0, 1, 1};
}  // namespace

void GroundDitector::declare(fr::Fields<GroundDitector>& f) {
  f.field("UpdateType", &GroundDitector::UpdateType);
  f.field("groundLayer", &GroundDitector::groundLayer);
  f.field("yAxis", &GroundDitector::yAxis);
  f.field("radius", &GroundDitector::radius);
  f.field("maxDist", &GroundDitector::maxDist);
  f.field("debug", &GroundDitector::debug);
  f.field("isGrounded", &GroundDitector::isGrounded);
  f.state("col", &GroundDitector::col);
  f.state("dw", &GroundDitector::dw);
  f.state("fw", &GroundDitector::fw);
  f.field("hitTransform", &GroundDitector::hitTransform);
}

void GroundDitector::start() {
  // Probe drawing is a development aid; phones never draw it.
  if (world().app().is_mobile()) debug = false;
}

void GroundDitector::update() {
  if (UpdateType == updateType::update) Probe();
}

void GroundDitector::late_update() {
  if (UpdateType == updateType::lateUpdate) Probe();
}

void GroundDitector::fixed_update() {
  if (UpdateType == updateType::fixedUpdate) Probe();
}

void GroundDitector::Probe() {
  const fr::Transform& t = transform();
  fr::Physics& physics = world().physics();
  const fr::Vec3 up = t.up();
  // The offset follows the object's own up axis while both casts go down in world space, so a
  // tilted object shifts the origin sideways.
  const fr::Vec3 origin = t.position() + up * yAxis;

  fr::RaycastHit hit;
  dw = physics.sphere_cast(origin, radius, fr::vec3::down, &hit, maxDist, groundLayer);
  // Set from the sphere alone: when just the ray hits, isGrounded is true and this is null.
  hitTransform.reset(dw ? hit.object() : nullptr);

  // From the bottom of the start sphere: catches a ledge edge that the sphere has already passed.
  fw = physics.raycast(origin - up * radius, fr::vec3::down, nullptr, 2 * radius, groundLayer);

  isGrounded = dw || fw;
  col = isGrounded ? kGroundedColor : kAirborneColor;
}

}  // namespace game

// Vector helpers: lengths, angles, projections and damped motion.
#include <cmath>

#include "engine/math/spring.h"
#include "platform/math.h"

namespace fr {

float distance(Vec3 a, Vec3 b) {
  return length(a - b);
}

Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * clamp01(t);
}

Vec2 lerp(Vec2 a, Vec2 b, float t) {
  return a + (b - a) * clamp01(t);
}

Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
  const Vec3 diff = target - current;
  const float d = length(diff);
  // The d == 0 test matters when max_delta is negative: without it the division below would be by
  // zero.
  if (d <= max_delta || d == 0) return target;
  return current + diff / d * max_delta;
}

Vec2 move_towards(Vec2 current, Vec2 target, float max_delta) {
  const Vec2 diff = target - current;
  const float d = std::sqrt(diff.x * diff.x + diff.y * diff.y);
  if (d <= max_delta || d == 0) return target;
  return current + diff / d * max_delta;
}

// The same spring as the scalar form, with the speed limit on the length of the change and the
// overshoot test along the direction of travel.
Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed) {
  if (!(dt > 0)) return current;
  smooth_time = std::fmax(0.0001f, smooth_time);
  const float omega = 2.0f / smooth_time;
  const float decay = spring_decay(omega * dt);
  const Vec3 original_target = target;
  // Limiting the length of the whole vector, not each component, keeps the direction of travel
  // when the speed limit applies.
  const Vec3 change = clamp_magnitude(current - target, max_speed * smooth_time);
  target = current - change;
  const Vec3 temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  Vec3 output = target + (change + temp) * decay;
  // Positive when the output lies beyond the target as seen from current. Motion sideways to that
  // line does not count as overshoot.
  if (dot(original_target - current, output - original_target) > 0) {
    output = original_target;
    velocity = vec3::zero;
  }
  return output;
}

float angle(Vec3 from, Vec3 to) {
  // atan2 of the cross and dot products stays exact near 0 and 180 where acos does not.
  const double c = length(cross(from, to));
  const double d = dot(from, to);
  if (c == 0 && d == 0) return 0;
  return static_cast<float>(std::atan2(c, d) * (180.0 / 3.14159265358979323846));
}

// Positive when the turn from one to the other follows axis by the cross product: +Z to +X about
// +Y gives +90. A zero dot product counts as positive, so opposite vectors give +180.
float signed_angle(Vec3 from, Vec3 to, Vec3 axis) {
  return angle(from, to) * sign(dot(axis, cross(from, to)));
}

// The normal need not have unit length, because dividing by its squared length makes up for it. A
// normal too close to zero defines no plane, and v comes back unchanged.
Vec3 project_on_plane(Vec3 v, Vec3 normal) {
  const float n2 = sqr_length(normal);
  if (n2 < 1e-12f) return v;
  return v - normal * (dot(v, normal) / n2);
}

Vec3 clamp_magnitude(Vec3 v, float max_length) {
  const float l2 = sqr_length(v);
  // Comparing squares skips the root for short vectors, and also returns a zero vector before the
  // division below could see it.
  if (l2 <= max_length * max_length) return v;
  return v * (max_length / std::sqrt(l2));
}

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}

// A quarter turn to the right seen from above, ignoring height: +Z gives +X. The result is as long
// as the horizontal part of forward, so it is not normalized.
Vec3 flat_right(Vec3 forward) {
  return {forward.z, 0, -forward.x};
}

Vec3 scale(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}

}  // namespace fr

// Scalar helpers with the game's clamping and rounding rules.
#include <cmath>
#include <limits>

#include "engine/math/spring.h"
#include "platform/math.h"

namespace fr {

float lerp(float a, float b, float t) {
  return a + (b - a) * clamp01(t);
}

float lerp_unclamped(float a, float b, float t) {
  return a + (b - a) * t;
}

// Also works with a above b: (10, 0, 2.5) gives 0.75. Equal ends give 0 instead of dividing by
// zero.
float inverse_lerp(float a, float b, float v) {
  return a != b ? clamp01((v - a) / (b - a)) : 0.0f;
}

float move_towards(float current, float target, float max_delta) {
  if (std::fabs(target - current) <= max_delta) return target;
  return current + sign(target - current) * max_delta;
}

float smooth_step(float a, float b, float t) {
  t = clamp01(t);
  return a + (b - a) * (3 * t * t - 2 * t * t * t);
}

// Critically damped spring (Game Programming Gems 4, 1.10) with a speed limit; it never
// overshoots the target.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed) {
  // Written negated so that a NaN dt also returns here, with velocity untouched.
  if (!(dt > 0)) return current;
  smooth_time = std::fmax(0.0001f, smooth_time);
  const float omega = 2.0f / smooth_time;
  const float decay = spring_decay(omega * dt);
  const float original_target = target;
  const float max_change = max_speed * smooth_time;
  const float change = clamp(current - target, -max_change, max_change);
  target = current - change;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Equal comparisons mean the real target was reached or passed: both true when rising, both
  // false when falling. Clearing velocity stops the next step carrying on beyond it.
  if ((original_target - current > 0.0f) == (output > original_target)) {
    output = original_target;
    velocity = 0;
  }
  return output;
}

float repeat(float t, float length) {
  if (!(length > 0)) return 0;
  // floor, unlike truncation, wraps negatives upwards: t = -30 with length 360 gives 330.
  const float r = t - std::floor(t / length) * length;
  // Rounding can land exactly on length for tiny negative t; the result stays in [0, length).
  return (r >= length || r < 0) ? 0.0f : r;
}

float ping_pong(float t, float length) {
  t = repeat(t, length * 2);
  // With length 5, t = 7 is 2 past the peak and gives 3.
  return length - std::fabs(t - length);
}

float delta_angle(float current, float target) {
  // The shorter way round, in (-180, 180]: 350 to 10 gives -340, wrapped to 20.
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float lerp_angle(float a, float b, float t) {
  return a + delta_angle(a, b) * clamp01(t);
}

float move_towards_angle(float current, float target, float max_delta) {
  const float d = delta_angle(current, target);
  // Returns target as given, whereas a partial step stays in current's turn: 350 towards 10 by 15
  // gives 365.
  if (-max_delta < d && d < max_delta) return target;
  return move_towards(current, current + d, max_delta);
}

float sign(float v) {
  // Zero counts as positive, so the result is never 0.
  return v >= 0 ? 1.0f : -1.0f;
}

float round_half_even(float v) {
  // For an infinity, v - lower would be NaN.
  if (!std::isfinite(v)) return v;
  const float lower = std::floor(v);
  const float frac = v - lower;
  if (frac > 0.5f) return lower + 1;
  if (frac < 0.5f) return lower;
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
  return std::fmod(lower, 2.0f) == 0 ? lower : lower + 1;
}

int round_to_int(float v) {
  // NaN would fail both range checks below and reach the cast.
  if (std::isnan(v)) return 0;
  const float r = round_half_even(v);
  // Converting an out-of-range float is undefined; saturate instead.
  if (r >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (r <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

bool approximately(float a, float b) {
  // The tolerance is relative above magnitude 1 and a fixed 1e-6 below it.
  return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1e-6f);
}

}  // namespace fr

// Vectors, rotations and the scalar helpers every behaviour uses, with the game's conventions:
// left-handed, +Y up, +Z forward, +X right; Euler angles in degrees applied z, then x, then y.
#pragma once

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace fr {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-5f;

namespace vec3 {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 down{0, -1, 0};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 back{0, 0, -1};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 left{-1, 0, 0};
}  // namespace vec3

inline const Quat kIdentity{1, 0, 0, 0};

// Scalars.
inline float clamp(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
inline float clamp01(float v) {
  return clamp(v, 0.0f, 1.0f);
}
float lerp(float a, float b, float t);
float lerp_unclamped(float a, float b, float t);
float inverse_lerp(float a, float b, float v);
float move_towards(float current, float target, float max_delta);
float smooth_step(float a, float b, float t);  // a + (b - a)(3t^2 - 2t^3), t clamped
// The critically damped spring: reaches the target in about smooth_time, never overshoots it,
// moves at most max_speed; velocity is carried between calls. dt <= 0 leaves everything as is.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = 1e30f);
float ping_pong(float t, float length);
float repeat(float t, float length);
float delta_angle(float current, float target);
float lerp_angle(float a, float b, float t);
float move_towards_angle(float current, float target, float max_delta);
float sign(float v);        // 1 for zero and positive values
int round_to_int(float v);  // halves go to the even neighbour
float round_half_even(float v);
bool approximately(float a, float b);

// Vectors. The smallest ones are here in full: every probe, pose and camera calls them.
inline float sqr_length(Vec3 v) {
  return v.x * v.x + v.y * v.y + v.z * v.z;
}
inline float length(Vec3 v) {
  return std::sqrt(sqr_length(v));
}
float distance(Vec3 a, Vec3 b);
// Zero for (almost) zero vectors.
inline Vec3 normalized(Vec3 v) {
  const float len = length(v);
  return len > kEpsilon ? v / len : vec3::zero;
}
inline float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 lerp(Vec3 a, Vec3 b, float t);
Vec2 lerp(Vec2 a, Vec2 b, float t);
Vec3 move_towards(Vec3 current, Vec3 target, float max_delta);
Vec2 move_towards(Vec2 current, Vec2 target, float max_delta);
Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed = 1e30f);
float angle(Vec3 from, Vec3 to);  // unsigned, degrees, 0..180
float signed_angle(Vec3 from, Vec3 to, Vec3 axis);
Vec3 project_on_plane(Vec3 v, Vec3 normal);
Vec3 clamp_magnitude(Vec3 v, float max_length);
Vec3 flat(Vec3 v);              // y set to 0
Vec3 flat_right(Vec3 forward);  // (f.z, 0, -f.x)
Vec3 scale(Vec3 a, Vec3 b);

// Rotations.
Quat euler(Vec3 degrees);  // q = qy * qx * qz
Quat euler(float x, float y, float z);
Vec3 to_euler(Quat q);  // each angle in [0, 360); at pitch +-90 the roll is 0
Quat angle_axis(float degrees, Vec3 axis);
// +Z along forward, +Y as close to up as possible; identity for a zero forward. Along up itself
// the world right axis is kept, so straight down is a pure pitch of 90.
Quat look_rotation(Vec3 forward, Vec3 up = vec3::up);
Quat rotate_towards(Quat from, Quat to, float max_degrees);  // never past to
Quat slerp(Quat a, Quat b, float t);
// The unit quaternion along q; identity for a zero one.
inline Quat normalized_or_identity(Quat q) {
  const float n = glm::length(q);
  return n > 1e-12f ? q / n : kIdentity;
}
// Normalised blend on the short arc, t clamped; every pose blends its bones with it.
inline Quat qlerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  if (glm::dot(a, b) < 0) b = -b;
  return normalized_or_identity(a * (1 - t) + b * t);
}
Quat from_to_rotation(Vec3 from, Vec3 to);
Quat inverse(Quat q);
float angle(Quat a, Quat b);  // degrees, 0..180
inline Vec3 rotate(Quat q, Vec3 v) {
  return q * v;
}

// The one seedable random source of the game (`--seed`).
class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  uint64_t next_u64();
  int range(int min, int max);        // [min, max), min when equal (or max < min)
  float range(float min, float max);  // [min, max], both ends possible
  float value();                      // [0, 1]
  Vec3 inside_unit_sphere();

 private:
  uint64_t s_[4]{};
};

}  // namespace fr

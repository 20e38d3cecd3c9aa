// Rotations in the game's left-handed frame. GLM's quaternion arithmetic is handedness-neutral;
// what makes the frame left-handed is reading +Z as forward and +X as right, so that a positive
// turn about +Y carries forward to the right and a positive turn about +X tips forward down.
#include <cmath>

#include "platform/math.h"

namespace fr {

namespace {

constexpr double kRad2DegD = 180.0 / 3.14159265358979323846;

float wrap_degrees(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0) r += 360.0;
  float f = static_cast<float>(r);
  if (f >= 360.0f || f == 0.0f) f = 0.0f;  // also turns -0 into 0
  return f;
}

}  // namespace

Quat angle_axis(float degrees, Vec3 axis) {
  const Vec3 n = normalized(axis);
  if (n == vec3::zero) return kIdentity;
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat euler(float x, float y, float z) {
  return angle_axis(y, vec3::up) * angle_axis(x, vec3::right) * angle_axis(z, vec3::forward);
}

Quat euler(Vec3 degrees) {
  return euler(degrees.x, degrees.y, degrees.z);
}

// For R = Ry * Rx * Rz the matrix entries give: m12 = -sin x, (m02, m22) = cos x (sin y, cos y),
// (m10, m11) = cos x (sin z, cos z). At pitch +-90 yaw and roll turn about the same axis; the
// whole turn is then given to yaw.
Vec3 to_euler(Quat q) {
  q = normalized_or_identity(q);
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  const double m12 = 2 * (y * z - w * x);
  const double m02 = 2 * (x * z + w * y);
  const double m22 = 1 - 2 * (x * x + y * y);
  const double m10 = 2 * (x * y + w * z);
  const double m11 = 1 - 2 * (x * x + z * z);
  const double sx = std::fmax(-1.0, std::fmin(1.0, -m12));
  const double ax = std::asin(sx) * kRad2DegD;
  double ay, az;
  if (std::fabs(sx) > 0.9999995) {
    const double m00 = 1 - 2 * (y * y + z * z);
    const double m20 = 2 * (x * z - w * y);
    ay = std::atan2(-m20, m00) * kRad2DegD;
    az = 0;
  } else {
    ay = std::atan2(m02, m22) * kRad2DegD;
    az = std::atan2(m10, m11) * kRad2DegD;
  }
  return {wrap_degrees(ax), wrap_degrees(ay), wrap_degrees(az)};
}

Quat look_rotation(Vec3 forward, Vec3 up) {
  const Vec3 f = normalized(forward);
  if (f == vec3::zero) return kIdentity;
  Vec3 r = normalized(cross(up, f));
  if (r == vec3::zero) {
    // Looking along up: keep the world's right axis (so straight down is a pure pitch), or the
    // world's back axis when forward runs along right as well.
    r = normalized(project_on_plane(vec3::right, f));
    if (r == vec3::zero) r = normalized(project_on_plane(vec3::back, f));
  }
  const Vec3 u = cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return normalized_or_identity(glm::quat_cast(m));
}

float angle(Quat a, Quat b) {
  const Quat d = inverse(normalized_or_identity(a)) * normalized_or_identity(b);
  const double v = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
  return static_cast<float>(2 * std::atan2(v, std::fabs(double(d.w))) * kRad2DegD);
}

Quat slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  a = normalized_or_identity(a);
  b = normalized_or_identity(b);
  float c = glm::dot(a, b);
  if (c < 0) {
    b = -b;
    c = -c;
  }
  if (c > 0.9995f) return normalized_or_identity(a * (1 - t) + b * t);
  const float theta = std::acos(c);
  const float s = std::sin(theta);
  return normalized_or_identity(a * (std::sin((1 - t) * theta) / s) +
                                b * (std::sin(t * theta) / s));
}

Quat rotate_towards(Quat from, Quat to, float max_degrees) {
  const float total = angle(from, to);
  if (total <= max_degrees || total == 0) return to;
  if (max_degrees <= 0) return from;
  return slerp(from, to, max_degrees / total);
}

Quat from_to_rotation(Vec3 from, Vec3 to) {
  const Vec3 a = normalized(from);
  const Vec3 b = normalized(to);
  if (a == vec3::zero || b == vec3::zero) return kIdentity;
  const float c = dot(a, b);
  if (c < -0.999999f) {
    Vec3 axis = cross(vec3::right, a);
    if (sqr_length(axis) < 1e-6f) axis = cross(vec3::up, a);
    return glm::angleAxis(kPi, normalized(axis));
  }
  const Vec3 v = cross(a, b);
  return normalized_or_identity(Quat(1 + c, v.x, v.y, v.z));
}

Quat inverse(Quat q) {
  return glm::inverse(q);
}

}  // namespace fr

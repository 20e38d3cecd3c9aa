// The rotation conventions every behaviour relies on: left-handed, +Y up, +Z forward.
#include <gtest/gtest.h>

#include "platform/math.h"

namespace fr {
namespace {

void expect_vec(Vec3 actual, Vec3 expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

void expect_same_rotation(Quat a, Quat b, float tol_deg = 0.01f) {
  EXPECT_LE(angle(a, b), tol_deg) << "a=(" << a.w << "," << a.x << "," << a.y << "," << a.z
                                  << ") b=(" << b.w << "," << b.x << "," << b.y << "," << b.z
                                  << ")";
}

struct EulerCase {
  Vec3 degrees;
  Vec3 input;
  Vec3 expected;
};

TEST(MathRotation, EulerConventions) {
  const float h = std::sqrt(0.5f);
  const EulerCase cases[] = {
      {{0, 90, 0}, vec3::forward, vec3::right},  // yaw right
      {{0, -90, 0}, vec3::forward, vec3::left},
      {{0, 180, 0}, vec3::forward, vec3::back},
      {{90, 0, 0}, vec3::forward, vec3::down},  // positive pitch looks down
      {{-90, 0, 0}, vec3::forward, vec3::up},
      {{30, 0, 0}, vec3::forward, {0, -0.5f, std::sqrt(0.75f)}},
      {{0, 0, 90}, vec3::right, vec3::up},  // roll about forward
      {{0, 90, 0}, vec3::right, vec3::back},
      // Pitch is about the yawed right axis: yaw 90 then pitch 45 looks right and down.
      {{45, 90, 0}, vec3::forward, {h, -h, 0}},
      // Roll comes first: right rolls up, then the pitch tips that up forward.
      {{90, 0, 90}, vec3::right, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "euler " << c.degrees.x << "," << c.degrees.y << "," << c.degrees.z);
    expect_vec(rotate(euler(c.degrees), c.input), c.expected);
    expect_same_rotation(euler(c.degrees), angle_axis(c.degrees.y, vec3::up) *
                                               angle_axis(c.degrees.x, vec3::right) *
                                               angle_axis(c.degrees.z, vec3::forward));
  }
  expect_vec(flat_right(vec3::forward), vec3::right);
  expect_vec(flat_right(rotate(euler(0, 37, 0), vec3::forward)),
             rotate(euler(0, 37, 0), vec3::right));
}

TEST(MathRotation, ToEulerReadsBackInZeroTo360) {
  struct Case {
    Vec3 in;
    Vec3 out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},
      {{-10, 0, 0}, {350, 0, 0}},     {{0, -90, 0}, {0, 270, 0}},
      {{0, 0, -45}, {0, 0, 315}},     {{0, 360, 0}, {0, 0, 0}},
      {{0, 725, 0}, {0, 5, 0}},       {{-30, -60, -5}, {330, 300, 355}},
      {{80, 200, 10}, {80, 200, 10}}, {{0, 179.5f, 0}, {0, 179.5f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler " << c.in.x << "," << c.in.y << "," << c.in.z);
    const Vec3 e = to_euler(euler(c.in));
    expect_vec(e, c.out, 2e-3f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
  }
}

TEST(MathRotation, ToEulerAtStraightUpAndDown) {
  // At pitch +-90 yaw and roll turn about the same axis; the read-back must still describe the
  // same rotation.
  for (float pitch : {90.0f, -90.0f}) {
    for (Vec3 yr : {Vec3{0, 0, 0}, Vec3{0, 40, 0}, Vec3{0, 40, 25}, Vec3{0, 0, 70}}) {
      const Quat q = euler(pitch, yr.y, yr.z);
      const Vec3 e = to_euler(q);
      SCOPED_TRACE(testing::Message() << "pitch " << pitch << " yaw " << yr.y << " roll " << yr.z);
      EXPECT_NEAR(e.x, pitch > 0 ? 90.0f : 270.0f, 0.1f);
      expect_same_rotation(euler(e), q, 0.1f);
    }
  }
}

TEST(MathRotation, ToEulerRoundTripsRandomRotations) {
  Random rng(7);
  for (int i = 0; i < 500; ++i) {
    const Quat q =
        euler(rng.range(-89.0f, 89.0f), rng.range(-360.0f, 360.0f), rng.range(-360.0f, 360.0f));
    expect_same_rotation(euler(to_euler(q)), q, 0.05f);
  }
}

TEST(MathRotation, LookRotation) {
  expect_same_rotation(look_rotation(vec3::right), euler(0, 90, 0));
  expect_same_rotation(look_rotation(vec3::forward), kIdentity);
  expect_same_rotation(look_rotation(vec3::back), euler(0, 180, 0));
  expect_same_rotation(look_rotation({0, -1, 1}), euler(45, 0, 0));
  expect_same_rotation(look_rotation(vec3::forward * 5.0f), kIdentity);  // length does not matter
  EXPECT_EQ(look_rotation(vec3::zero), kIdentity);

  // Along up itself: another up is chosen; straight down is a pure pitch.
  expect_same_rotation(look_rotation(vec3::down), euler(90, 0, 0));
  expect_same_rotation(look_rotation(vec3::up), euler(-90, 0, 0));
  expect_vec(rotate(look_rotation(vec3::down), vec3::forward), vec3::down);

  // Any forward: +Z becomes forward and +Y leans as close to the given up as possible.
  const Vec3 fwd = normalized({1, 2, -3});
  const Vec3 up = normalized({0.3f, 1, 0.2f});
  const Quat q = look_rotation(fwd, up);
  expect_vec(rotate(q, vec3::forward), fwd);
  EXPECT_NEAR(dot(rotate(q, vec3::right), up), 0, 1e-4f);
  EXPECT_GT(dot(rotate(q, vec3::up), up), 0);
  EXPECT_NEAR(glm::length(q), 1, 1e-5f);
}

TEST(MathRotation, RotateTowardsTurnsByAtMostTheLimit) {
  const Quat from = kIdentity;
  const Quat to = euler(0, 90, 0);
  const Quat step = rotate_towards(from, to, 30);
  EXPECT_NEAR(angle(from, step), 30, 1e-3f);
  EXPECT_NEAR(angle(step, to), 60, 1e-3f);
  expect_same_rotation(step, euler(0, 30, 0));
  EXPECT_EQ(rotate_towards(from, to, 120), to);  // never past the target
  EXPECT_EQ(rotate_towards(from, to, 0), from);
  // The short way round: 350 degrees of yaw is 10 the other way.
  expect_same_rotation(rotate_towards(from, euler(0, 350, 0), 5), euler(0, -5, 0));
}

TEST(MathRotation, LerpsBlendOnTheShortArcWithClampedT) {
  const Quat a = euler(0, 10, 0);
  const Quat b = euler(0, 70, 0);
  expect_same_rotation(qlerp(a, b, 0.5f), euler(0, 40, 0));
  expect_same_rotation(slerp(a, b, 0.25f), euler(0, 25, 0));
  expect_same_rotation(qlerp(a, b, 2), b);
  expect_same_rotation(qlerp(a, b, -1), a);
  expect_same_rotation(slerp(a, b, 5), b);
  // -b is the same rotation; the blend must not take the long way.
  expect_same_rotation(qlerp(a, -b, 0.5f), euler(0, 40, 0));
  expect_same_rotation(slerp(a, -b, 0.5f), euler(0, 40, 0));
  EXPECT_NEAR(glm::length(qlerp(a, b, 0.3f)), 1, 1e-6f);
}

TEST(MathRotation, AnglesAndFromTo) {
  EXPECT_NEAR(angle(kIdentity, euler(0, 90, 0)), 90, 1e-3f);
  EXPECT_NEAR(angle(kIdentity, euler(0, 270, 0)), 90, 1e-3f);
  EXPECT_EQ(angle(euler(10, 20, 30), euler(10, 20, 30)), 0);
  expect_vec(rotate(from_to_rotation(vec3::forward, vec3::up), vec3::forward), vec3::up);
  expect_vec(rotate(from_to_rotation(vec3::forward, vec3::back), vec3::forward), vec3::back);
  expect_vec(rotate(from_to_rotation(vec3::up, vec3::down), vec3::up), vec3::down);
  expect_vec(rotate(inverse(euler(0, 90, 0)), vec3::right), vec3::forward);
  EXPECT_EQ(angle_axis(45, vec3::zero), kIdentity);
}

}  // namespace
}  // namespace fr

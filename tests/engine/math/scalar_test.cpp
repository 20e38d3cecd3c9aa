// Scalar helpers: clamping, rounding, angles and the damped spring.
#include <gtest/gtest.h>

#include "platform/math.h"

namespace fr {
namespace {

// An exact half goes to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Values beyond the
// int range saturate at its ends, and NaN becomes 0.
TEST(MathScalar, RoundingTakesHalvesToEven) {
  struct Case {
    float in;
    int out;
  };
  const Case cases[] = {{0.5f, 0},           {1.5f, 2},
                        {2.5f, 2},           {3.5f, 4},
                        {-0.5f, 0},          {-1.5f, -2},
                        {-2.5f, -2},         {1.49f, 1},
                        {1.51f, 2},          {-1.51f, -2},
                        {7.0f, 7},           {-3.2f, -3},
                        {1e10f, 2147483647}, {-1e10f, -2147483647 - 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(round_to_int(c.in), c.out) << c.in;
    // Saturated cases are skipped because round_half_even returns a float and has no int range to
    // clamp to.
    if (std::fabs(c.in) < 1e9f) {
      EXPECT_EQ(round_half_even(c.in), float(c.out)) << c.in;
    }
  }
  EXPECT_EQ(round_to_int(std::nanf("")), 0);
}

TEST(MathScalar, LerpsAndSteps) {
  EXPECT_EQ(lerp(2, 4, 0.5f), 3);
  EXPECT_EQ(lerp(2, 4, 2), 4);
  EXPECT_EQ(lerp(2, 4, -1), 2);
  EXPECT_EQ(lerp_unclamped(2, 4, 2), 6);
  EXPECT_EQ(inverse_lerp(2, 4, 3), 0.5f);
  EXPECT_EQ(inverse_lerp(2, 4, 10), 1);
  // Equal ends leave no range to divide by, and the answer is then 0.
  EXPECT_EQ(inverse_lerp(2, 2, 10), 0);
  EXPECT_EQ(smooth_step(0, 10, 0.5f), 5);
  // With t = 0.25 the curve 3t² - 2t³ gives 0.1875 - 0.03125 = 0.15625, so about 1.5625 on a range
  // of 10.
  EXPECT_NEAR(smooth_step(0, 10, 0.25f), 10 * (3 * 0.0625f - 2 * 0.015625f), 1e-5f);
  EXPECT_EQ(smooth_step(0, 10, 3), 10);
  EXPECT_EQ(smooth_step(0, 10, -3), 0);
  EXPECT_EQ(lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 3), Vec3(2, 4, 6));
}

TEST(MathScalar, MoveTowardsNeverPassesTheTarget) {
  EXPECT_EQ(move_towards(0, 10, 3), 3);
  EXPECT_EQ(move_towards(9, 10, 3), 10);
  EXPECT_EQ(move_towards(0, -10, 3), -3);
  EXPECT_EQ(move_towards(Vec3{0, 0, 0}, Vec3{0, 0, 10}, 4), Vec3(0, 0, 4));
  EXPECT_EQ(move_towards(Vec3{0, 0, 9}, Vec3{0, 0, 10}, 4), Vec3(0, 0, 10));
  EXPECT_EQ(move_towards(Vec2{0, 0}, Vec2{3, 4}, 10), Vec2(3, 4));
  // The short way from 350 to 10 is +20 through 360. A step of 5 therefore gives 355, and a step
  // of 50 returns the target as written, 10 and not 370.
  EXPECT_EQ(move_towards_angle(350, 10, 5), 355);
  EXPECT_EQ(move_towards_angle(350, 10, 50), 10);
}

TEST(MathScalar, AngleHelpers) {
  struct Case {
    float current, target, delta;
  };
  // Results lie above -180 and up to 180, so a half turn counts as +180 in either direction: 0 to
  // -180 gives 180.
  const Case cases[] = {{0, 90, 90},   {0, 270, -90}, {350, 10, 20},  {10, 350, -20},
                        {0, 180, 180}, {180, 0, 180}, {0, -180, 180}, {720, 45, 45},
                        {0, 540, 180}, {-90, 90, 180}};
  for (const auto& c : cases)
    EXPECT_NEAR(delta_angle(c.current, c.target), c.delta, 1e-4f);
  // Half of the +20 turn is added to 350 and the sum is not wrapped, hence 360 instead of 0.
  EXPECT_NEAR(lerp_angle(350, 10, 0.5f), 360, 1e-4f);
  EXPECT_EQ(repeat(7, 5), 2);
  EXPECT_EQ(repeat(-1, 5), 4);
  // In float, 360 - 1e-8 rounds to 360 itself, which would fall outside the half-open range.
  EXPECT_EQ(repeat(-1e-8f, 360), 0);  // stays below length
  // The value climbs to 2 and comes back with a period of 4: 3 gives 4 - 3 = 1, and 5 has wrapped
  // round to 1.
  EXPECT_EQ(ping_pong(3, 2), 1);
  EXPECT_EQ(ping_pong(5, 2), 1);
  EXPECT_EQ(ping_pong(1.5f, 2), 1.5f);
  EXPECT_EQ(sign(0), 1);
  EXPECT_EQ(sign(-0.1f), -1);
}

TEST(MathScalar, SmoothDampConvergesWithoutOvershoot) {
  for (float smooth_time : {0.05f, 0.3f, 1.0f}) {
    float v = 0, vel = 0;
    float previous = 0;
    // 600 frames are ten seconds, ten times the longest smooth time.
    for (int i = 0; i < 600; ++i) {
      v = smooth_damp(v, 10, vel, smooth_time, 1.0f / 60);
      ASSERT_LE(v, 10.0f);
      ASSERT_GE(v, previous);  // monotone approach
      previous = v;
    }
    EXPECT_NEAR(v, 10, 1e-3f) << smooth_time;
  }
  // Already moving fast towards the target: snaps onto it instead of passing it.
  float vel = 1000;
  // At 1000 units a second, 0.1 s would cover 100 units with only 0.1 left to go. The velocity is
  // cleared too, or the next call would carry on past the target.
  EXPECT_EQ(smooth_damp(9.9f, 10, vel, 0.3f, 0.1f), 10);
  EXPECT_EQ(vel, 0);
  // The speed limit holds.
  vel = 0;
  const float v = smooth_damp(0, 100, vel, 0.1f, 1.0f / 60, 5);
  EXPECT_LE(v, 5.0f / 60 + 1e-4f);
  // No time passes, nothing moves.
  vel = 3;
  EXPECT_EQ(smooth_damp(1, 10, vel, 0.3f, 0), 1);
}

TEST(MathScalar, SmoothDampVectorConvergesWithoutOvershoot) {
  Vec3 p{0, 0, 0}, vel{0, 0, 0};
  const Vec3 target{3, -4, 12};
  for (int i = 0; i < 600; ++i) {
    p = smooth_damp(p, target, vel, 0.2f, 1.0f / 60);
    // The path starts at the origin, so this projection is the progress along the line to the
    // target, which is 13 long.
    ASSERT_LE(dot(p, normalized(target)), length(target) + 1e-4f);
  }
  EXPECT_NEAR(distance(p, target), 0, 1e-3f);
}

TEST(MathVector, Helpers) {
  EXPECT_EQ(normalized(Vec3{1e-7f, 0, 0}), vec3::zero);
  EXPECT_NEAR(length(normalized(Vec3{3, 4, 0})), 1, 1e-6f);
  EXPECT_NEAR(angle(vec3::forward, vec3::right), 90, 1e-4f);
  EXPECT_NEAR(angle(vec3::forward, vec3::back), 180, 1e-4f);
  EXPECT_EQ(angle(vec3::zero, vec3::right), 0);
  // Rounding can push the cosine of parallel vectors just above 1, where acos gives NaN, so an
  // exact 0 is required here.
  EXPECT_EQ(angle(Vec3{1, 2, 3}, Vec3{2, 4, 6}), 0);
  // Turning right about up is positive.
  EXPECT_NEAR(signed_angle(vec3::forward, vec3::right, vec3::up), 90, 1e-4f);
  EXPECT_NEAR(signed_angle(vec3::forward, vec3::left, vec3::up), -90, 1e-4f);
  EXPECT_EQ(project_on_plane(Vec3{1, 2, 3}, vec3::up), Vec3(1, 0, 3));
  EXPECT_EQ(project_on_plane(Vec3{1, 2, 3}, vec3::zero), Vec3(1, 2, 3));
  EXPECT_NEAR(length(clamp_magnitude(Vec3{30, 40, 0}, 5)), 5, 1e-5f);
  EXPECT_EQ(clamp_magnitude(Vec3{1, 0, 0}, 5), Vec3(1, 0, 0));
  EXPECT_EQ(flat(Vec3{1, 2, 3}), Vec3(1, 0, 3));
  EXPECT_EQ(cross(vec3::up, vec3::forward), vec3::right);
  EXPECT_EQ(scale(Vec3{1, 2, 3}, Vec3{2, 3, 4}), Vec3(2, 6, 12));
  EXPECT_TRUE(approximately(0.1f + 0.2f, 0.3f));
  EXPECT_FALSE(approximately(1.0f, 1.001f));
}

}  // namespace
}  // namespace fr

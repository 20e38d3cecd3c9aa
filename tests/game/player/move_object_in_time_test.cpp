/*
 * Checks a component that carries its object to a position and a rotation within a given number of
 * seconds. The fixture makes one object with it and runs a first frame; the tests then give
 * orders, step the world and read the transform together with the private move and rotate flags.
 * Frames last 1/60 s, so 60 steps make one second. A flag still set means that the order has not
 * ended, whatever the pose looks like.
 */
#include "game/player/move_object_in_time.h"

#include <gtest/gtest.h>

#include "platform/math.h"
#include "tests/game/player/player_test_support.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using fr::test::field;

struct MoverFixture : ::testing::Test {
  fr::test::TestWorld w;
  fr::GameObject* obj = nullptr;
  MoveObjectInTime* mover = nullptr;

  // The step has to precede a test's first order: an order given earlier is ended in place, as the
  // last test shows.
  void SetUp() override {
    obj = &w->create_object("Plane");
    mover = &obj->add_component<MoveObjectInTime>();
    w.step();  // first enabled
  }
  fr::Vec3 pos() const { return obj->transform().position(); }
  bool moving() { return field<bool>(*mover, "move"); }
  bool rotating() { return field<bool>(*mover, "rotate"); }
};

TEST_F(MoverFixture, ZeroDurationArrivesInTheFirstFrame) {
  mover->SetDestination({3, 4, 5}, 0);
  mover->SetRotation({0, 90, 0}, 0);
  w.step();
  EXPECT_EQ(pos(), fr::Vec3(3, 4, 5));
  EXPECT_FALSE(moving());
  EXPECT_NEAR(fr::angle(obj->transform().rotation(), fr::euler(0, 90, 0)), 0, 1e-3);
  EXPECT_FALSE(rotating());
}

TEST_F(MoverFixture, TwoSecondOrderIsHalfWayAfterOneSecondAndEndsExactly) {
  mover->SetDestination({10, 0, 0}, 2);
  w.step(60);
  EXPECT_NEAR(pos().x, 5, 1e-3);
  EXPECT_TRUE(moving());
  // 121 frames in all, one beyond the 2 s, so that rounding in the summed frame times cannot leave
  // the order a frame short.
  w.step(61);
  EXPECT_EQ(pos(), fr::Vec3(10, 0, 0));
  EXPECT_FALSE(moving());
}

TEST_F(MoverFixture, StandsStillWhileTheClockIsStopped) {
  mover->SetDestination({10, 0, 0}, 1);
  mover->SetRotation({0, 90, 0}, 1);
  w->time().time_scale = 0;
  w.step(120);
  EXPECT_EQ(pos(), fr::Vec3(0, 0, 0));
  EXPECT_NEAR(fr::angle(obj->transform().rotation(), fr::kIdentity), 0, 1e-3);
  EXPECT_TRUE(moving());
  EXPECT_TRUE(rotating());
}

// Elapsed time and duration are both 0 here. A share computed as 0/0 would be NaN, which never
// compares equal to the target.
TEST_F(MoverFixture, ZeroDurationWithTheClockStoppedDoesNotPoisonTheTransform) {
  mover->SetDestination({1, 2, 3}, 0);
  w->time().time_scale = 0;
  w.step();
  EXPECT_EQ(pos(), fr::Vec3(1, 2, 3));
}

TEST_F(MoverFixture, PositionAndRotationEndIndependently) {
  mover->SetDestination({0, 0, 4}, 1);
  mover->SetRotation({0, 90, 0}, 0.5f);
  w.step(31);
  EXPECT_FALSE(rotating());
  EXPECT_TRUE(moving());
  EXPECT_NEAR(obj->transform().euler_angles().y, 90, 1e-3);
  w.step(30);
  EXPECT_FALSE(moving());
  EXPECT_EQ(pos(), fr::Vec3(0, 0, 4));
}

// The -90 reads back from the transform as 270, and the flag is still set after 60 frames, twice
// the order's half second.
TEST_F(MoverFixture, NegativeEulerTargetReachesTheOrientationButNeverFinishes) {
  mover->SetRotation({0, -90, 0}, 0.5f);
  w.step(60);
  EXPECT_NEAR(fr::angle(obj->transform().rotation(), fr::euler(0, -90, 0)), 0, 1e-2);
  EXPECT_NEAR(obj->transform().euler_angles().y, 270, 1e-2);
  EXPECT_TRUE(rotating());
}

TEST_F(MoverFixture, OrdersFromATransformPassTheFinishTest) {
  fr::GameObject& goal = w->create_object("Goal");
  goal.transform().set_pose({2, 0, 0}, fr::euler(0, -90, 0));
  mover->SetPositionAndRotaion(goal.transform(), 0.5f);
  w.step(31);
  EXPECT_FALSE(moving());
  EXPECT_FALSE(rotating());
  EXPECT_EQ(pos(), fr::Vec3(2, 0, 0));
}

TEST_F(MoverFixture, NewOrderRestartsFromWhereTheObjectIs) {
  mover->SetDestination({10, 0, 0}, 1);
  w.step(30);
  const float x = pos().x;
  // x is about 5 by now. If the new order started from the old origin instead, x would be near 2.5
  // after 30 more frames.
  mover->SetDestination({x, 0, 10}, 1);
  w.step(30);
  EXPECT_NEAR(pos().x, x, 1e-4);
  EXPECT_NEAR(pos().z, 5, 1e-3);
}

TEST(MoveObjectInTime, OrderGivenBeforeFirstEnabledEndsInPlace) {
  fr::test::TestWorld w;
  fr::GameObject& obj = w->create_object("Cam");
  obj.transform().set_position({1, 1, 1});
  auto& mover = obj.add_component<MoveObjectInTime>();
  mover.SetDestination({9, 9, 9}, 1);
  w.step(2);
  EXPECT_EQ(obj.transform().position(), fr::Vec3(1, 1, 1));
  EXPECT_FALSE(field<bool>(mover, "move"));
}

}  // namespace
}  // namespace game

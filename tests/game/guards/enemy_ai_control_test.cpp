// The detection meter of a guard and the indicator it shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/routines.h"
#include "tests/game/guards/guard_world.h"

namespace game::test {
namespace {

using fr::test::kDt;
// A frame time that adds and subtracts the meter's steps without rounding.
constexpr float kExactDt = 1.0f / 16.0f;

TEST(EnemyAIControl, TheFirstLookCreatesAnIndicatorAtTheCentreOfTheIndicatorObject) {
  MeterWorld g;
  g.step(5);
  EXPECT_EQ(g.indicatorObject(), nullptr);
  // The five frames before this passed without a look, so the indicator found after the next step
  // can only come from the look.
  g.sees(true, 3);
  g.step();
  ASSERT_NE(g.indicatorObject(), nullptr);
  fr::Transform& t = g.indicatorObject()->transform();
  ASSERT_NE(t.parent(), nullptr);
  EXPECT_EQ(t.parent()->object().name(), "Enemy-Indicator");
  EXPECT_EQ(g.indicatorObject()->get_component<fr::UiRect>()->anchored_position, fr::Vec2(0, 0));
  EXPECT_EQ(g.indicator()->target.get(), g.w->find("Guard"));
  // Created at 25, and the same frame's step already rose from there.
  EXPECT_NEAR(g.slevel(), 25 + 45 * kDt, 1e-4f);
}

// One row of the rise table: body points seen, the player's "moveY", and the expected climb of the
// meter in units a second.
struct RiseCase {
  int seen;
  float moveY;
  float perSecond;
};

// The table pins both influences. With three points in view a "moveY" of 0.75 or 1 cuts 45 to
// 11.25, while -1 counts as standing still; with a single point the rate stays 9.75 whatever the
// player does.
TEST(EnemyAIControl, TheLevelRisesFasterTheMoreItSeesAndTheStillerThePlayer) {
  const RiseCase cases[] = {
      {3, 0, 45}, {3, -1, 45},       {3, 0.75f, 11.25f}, {3, 1, 11.25f}, {2, 1.0f / 3, 28},
      {2, 0, 28}, {2, 0.75f, 10.5f}, {1, 0, 9.75f},      {1, 1, 9.75f},  {1, -1, 9.75f},
  };
  for (const RiseCase& c : cases) {
    MeterWorld g;
    g.sees(true, c.seen, c.moveY);
    // Creation at 25 and the first rise share a frame, so 30 steps make 30 rises. The steepest row
    // ends at 25 + 45 * 0.5 = 47.5, far below 85, so the lock never replaces the level being
    // measured.
    g.step(30);
    EXPECT_NEAR((g.slevel() - 25) / (30 * kDt), c.perSecond, 0.01f)
        << "seen " << c.seen << ", moveY " << c.moveY;
  }
}

// Seconds from the first look until the meter locks.
float SecondsToLock(int seen, float moveY) {
  MeterWorld g;
  g.sees(true, seen, moveY);
  for (int frame = 1; frame < 1000; ++frame) {
    // Read ahead of the step because the lock overwrites the level with 100, which would hide the
    // value that triggered it.
    const float before = g.slevel();
    g.step();
    if (g.playerGotIt()) {
      EXPECT_GT(before, 85) << "the lock follows the frame that passed 85";
      EXPECT_EQ(g.slevel(), 100);
      return frame * kDt;
    }
  }
  // Reached when 999 frames, over 16 seconds, bring no lock. The value lies far outside the
  // callers' tolerances, so they fail rather than loop on.
  return -1;
}

TEST(EnemyAIControl, AStillPlayerInFullViewLocksAfterAboutOneAndAThirdSeconds) {
  // The level climbs 60 units, from 25 to 85: 60 / 45 = 1.33 s, and the lock needs a further
  // frame.
  EXPECT_NEAR(SecondsToLock(3, 0), 1.35f, 0.05f);
}

TEST(EnemyAIControl, OneBodyPointLocksAfterAboutSixSecondsHoweverThePlayerMoves) {
  // At 9.75 a second the same 60 units take 6.15 s. Both calls expect one time because "moveY" has
  // no effect with one point seen.
  EXPECT_NEAR(SecondsToLock(1, 0), 6.2f, 0.05f);
  EXPECT_NEAR(SecondsToLock(1, 1), 6.2f, 0.05f);
}

TEST(EnemyAIControl, TheLockComesOneFrameAfterTheLevelPasses85) {
  // 84.5 crosses 85 during the step and reaches 87.3125. Starting at exactly 85 shows that the
  // limit itself does not lock: that step still adds 45 / 16 = 2.8125, and the lock comes in the
  // one after.
  for (const float start : {84.5f, 85.0f}) {
    MeterWorld g;
    g.sees(true, 3);
    g.step(1, kExactDt);
    g.slevel() = start;
    g.step(1, kExactDt);
    EXPECT_FALSE(g.playerGotIt()) << start;
    EXPECT_EQ(g.slevel(), start + 45 * kExactDt) << "still rising from " << start;
    g.step(1, kExactDt);
    EXPECT_TRUE(g.playerGotIt()) << start;
    EXPECT_EQ(g.slevel(), 100);
    // In the frame of the lock the indicator gets the new 100, not the level from before the
    // change as in an ordinary rising frame.
    EXPECT_EQ(g.indicator()->seenLevel, 100);
  }
}

TEST(EnemyAIControl, TheIndicatorShowsTheLevelFromBeforeTheFramesChange) {
  MeterWorld g;
  g.sees(true, 3);
  g.step();
  g.slevel() = 60;
  g.step();
  EXPECT_EQ(g.indicator()->seenLevel, 60);
  EXPECT_NEAR(g.slevel(), 60 + 45 * kDt, 1e-4f);
}

TEST(EnemyAIControl, OutOfSightTheLevelFallsByTenASecondAndAFallBelow25StartsTheFade) {
  MeterWorld g;
  g.sees(true, 3);
  g.step(1, kExactDt);
  g.slevel() = 60;
  // The seen count stays at 3, so it is the lost look alone that turns the rise into a fall.
  g.sees(false, 3);
  g.step(16, kExactDt);
  EXPECT_EQ(g.slevel(), 50);
  // To exactly 25: no fade; the next step below 25 fades the indicator out.
  g.slevel() = 25 + 2 * 10 * kExactDt;
  // Each step takes off 10 / 16 = 0.625, so two steps bring 26.25 to exactly 25 and the equality
  // below can be tested without a tolerance.
  g.step(2, kExactDt);
  EXPECT_EQ(g.slevel(), 25);
  EXPECT_FALSE(fr::test::field<bool>(*g.indicator(), "fadeDes"));
  g.step(1, kExactDt);
  EXPECT_LT(g.slevel(), 25);
  EXPECT_TRUE(fr::test::field<bool>(*g.indicator(), "fadeDes"));
}

TEST(EnemyAIControl, AFadedIndicatorDestroysItselfAndTheNextLookStartsAgainAt25) {
  MeterWorld g;
  g.sees(true, 3);
  g.step(10);  // fully faded in, at 25 + 11 frames of rise
  g.sees(false, 0);
  // Held as a Ref because it turns false once the object is destroyed; a plain pointer could not
  // be tested after that.
  fr::Ref<fr::GameObject> first = g.indicatorObject();
  // The fall passes 25 after 0.83 s; the fade lasts 0.2 s.
  g.step(50);
  EXPECT_TRUE(first) << "still falling or fading";
  // Now 70 frames, about 1.17 s, have passed out of sight, more than the fall and the fade take
  // together.
  g.step(20);
  EXPECT_FALSE(first) << "the indicator destroyed itself";
  EXPECT_EQ(g.indicatorObject(), nullptr);
  g.sees(true, 3);
  g.step();
  ASSERT_NE(g.indicatorObject(), nullptr);
  EXPECT_NEAR(g.slevel(), 25 + 45 * kDt, 1e-4f);
}

TEST(EnemyAIControl, ALockedLevelHoldsOutOfSightUntilTheIndicatorGoes) {
  MeterWorld g;
  g.sees(true, 3);
  // 90 frames are 1.5 s, past the lock at about 1.35 s.
  g.step(90);
  ASSERT_TRUE(g.playerGotIt());
  g.sees(false, 0);
  // An unlocked meter would lose 20 units in these two seconds.
  g.step(120);
  EXPECT_EQ(g.slevel(), 100);
  ASSERT_NE(g.indicator(), nullptr);
  EXPECT_NEAR(fr::test::field<fr::Ref<fr::CanvasGroup>>(*g.indicator(), "cg")->alpha, 1, 1e-6f);
}

TEST(EnemyAIControl, ATakenDownGuardNeverShowsAnIndicatorAgain) {
  MeterWorld g;
  g.sees(true, 3);
  g.step(10);
  fr::Ref<fr::GameObject> shown = g.indicatorObject();
  ASSERT_TRUE(shown);
  // The guard goes on looking with three points in view, so only this flag can take the indicator
  // away.
  g.ai->isStealthKillingVictim = true;
  g.step();
  EXPECT_FALSE(shown);
  const float level = g.slevel();
  for (int i = 0; i < 120; ++i) {
    g.step();
    EXPECT_EQ(g.indicatorObject(), nullptr);
  }
  EXPECT_EQ(g.slevel(), level) << "the meter is off: no new indicator, no new start at 25";
  EXPECT_FALSE(g.playerGotIt());
}

TEST(EnemyAIControl, AConeThatSeesNoBodyPointMakesAndLosesIndicatorsThatNeverShow) {
  MeterWorld g;
  g.sees(true, 0);
  int made = 0, gaps = 0;
  float brightest = 0;
  fr::GameObject* last = nullptr;
  for (int i = 0; i < 120; ++i) {
    g.step();
    fr::GameObject* now = g.indicatorObject();
    // Indicators are told apart by address. A frame without one resets last to null, so a
    // successor counts even if it lands at the old address.
    if (now && now != last) ++made;
    if (!now) ++gaps;
    if (fr::GameObject* shown = g.indicatorObject()) {
      brightest = std::max(brightest, shown->get_component<fr::CanvasGroup>()->alpha);
    }
    last = now;
  }
  EXPECT_GE(made, 10);
  EXPECT_GE(gaps, 10);
  EXPECT_LT(brightest, 0.25f);
}

TEST(EnemyIndicator, BlinksOnceAbove80InRealTimeAndEndsVisible) {
  MeterWorld g;
  g.sees(true, 3);
  g.step(5);
  g.world().time().time_scale = 0;  // the meter stands still; the blink runs on
  // 81 lies above the blink's limit of 80 and below the lock's 85, and with time stopped it
  // neither rises nor falls.
  g.slevel() = 81;
  ASSERT_TRUE(g.indicator()->indicator);
  fr::GameObject* fill = &g.indicator()->indicator->object();
  int offs = 0, ons = 0, lastChange = 0;
  bool was = true;
  for (int frame = 1; frame <= 240; ++frame) {
    g.step();
    const bool on = fill->active_self();
    if (on != was) {
      (on ? ons : offs) += 1;
      lastChange = frame;
    }
    was = on;
  }
  EXPECT_EQ(offs, 5);
  EXPECT_EQ(ons, 5);
  EXPECT_TRUE(fill->active_self());
  EXPECT_EQ(g.indicatorObject()->get_component<fr::CanvasGroup>()->alpha, 1) << "faded in";
  // The last switch comes at about frame 105 of 240. The frames left over show that a level
  // staying above 80 does not start a second blink.
  EXPECT_NEAR(lastChange * kDt, 1.75f, 2.5f * kDt);
  EXPECT_EQ(g.slevel(), 81);
}

struct CompassCase {
  const char* what;
  float cameraYaw;
  fr::Vec3 guard;
  float degrees;            // counter-clockwise on screen
  bool turnedLate = false;  // the camera turns after the every-frame calls of the frame
};

// Turns the camera in the routines of the next frame, after every behaviour's frame update.
fr::Routine TurnInTheNextFrame(fr::Transform& camera, float yaw) {
  // The camera is held by reference across this wait, so its world must outlive the routine; the
  // yaw is copied.
  co_await fr::next_frame();
  camera.set_euler_angles({10, yaw, 0});
}

TEST(EnemyIndicator, TurnsLikeACompassNeedleTowardsItsGuard) {
  const CompassCase cases[] = {
      {"ahead", 0, {0, 0, 8}, 0},
      {"ahead and to the right: clockwise", 0, {5, 0, 5}, -45},
      {"the same, far above the camera", 0, {5, 40, 5}, -45},
      {"to the left: counter-clockwise", 0, {-5, 0, 5}, 45},
      {"behind", 0, {0, 0, -6}, 180},
      {"ahead of a camera turned right", 90, {6, -3, 0}, 0},
      {"to the left of a camera turned right", 90, {0, 0, 6}, 90},
      // The needle turns late in the frame, after the camera has been moved for it.
      {"a camera turned right later in the same frame", 90, {0, 0, 6}, 90, true},
  };
  for (const CompassCase& c : cases) {
    MeterWorld g(c.guard);
    // In the late case the camera still faces yaw 0, where the guard at {0, 0, 6} is straight
    // ahead. A needle turned too early would read 0 instead of 90.
    g.camera->transform().set_euler_angles({10, c.turnedLate ? 0 : c.cameraYaw, 0});
    g.sees(true, 3);
    g.step();
    if (c.turnedLate) g.ai->start_routine(TurnInTheNextFrame(g.camera->transform(), c.cameraYaw));
    g.step();
    ASSERT_NE(g.indicatorObject(), nullptr) << c.what;
    const fr::Vec3 e = g.indicatorObject()->transform().local_euler_angles();
    // Compared as a difference of angles, so that 315 matches -45 and either sign of a half turn
    // matches 180.
    EXPECT_NEAR(fr::delta_angle(e.z, c.degrees), 0, 0.01f) << c.what;
    // The needle may turn about z only: neither the camera's pitch of 10 nor a guard 40 m below or
    // above it may tilt it out of the screen plane.
    EXPECT_NEAR(fr::delta_angle(e.x, 0), 0, 0.01f) << c.what;
    EXPECT_NEAR(fr::delta_angle(e.y, 0), 0, 0.01f) << c.what;
  }
}

}  // namespace
}  // namespace game::test

// The player's locomotion step, on small levels with the game's own player and animation
// controller.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/player/player_controller.h"
#include "tests/game/player/player_world.h"

namespace game {
namespace {

using test::level_box;
using test::PlayerWorld;

const std::string kFlatGround = level_box("Ground", {-30, -1, -30}, {30, 0, 30}, "Ground");

float flat_length(fr::Vec3 v) {
  return std::sqrt(v.x * v.x + v.z * v.z);
}

TEST(Movement, NoInputNoHorizontalMotionAndMoveYFallsAtFifteenPerSecond) {
  PlayerWorld p(kFlatGround, {0, 0, 0});
  p.step(3);
  const fr::Quat facing = p.player->transform().rotation();
  p.anim->set_float("moveY", 1);
  p.step();
  EXPECT_NEAR(p.anim->get_float("moveY"), 1 - 15 * fr::test::kDt, 1e-5);
  EXPECT_EQ(flat_length(p.pcState<fr::Vec3>("moveDir")), 0);
  EXPECT_LT(fr::angle(p.player->transform().rotation(), facing), 1e-3);
}

TEST(Movement, FullDiagonalIsNotNormalised) {
  PlayerWorld p(kFlatGround, {0, 0, 0});
  p.step(2);
  p.stick(1, 1);
  p.step(20);
  const float speed = p.pc->playerSpeed;
  ASSERT_EQ(speed, 0.5f);
  EXPECT_NEAR(flat_length(p.pcState<fr::Vec3>("moveDir")), std::sqrt(2.0f) * speed, 1e-4);
  EXPECT_EQ(p.anim->get_float("moveY"), 1);
}

TEST(Movement, CameraLookingStraightDownGivesNoHorizontalMotion) {
  PlayerWorld p(kFlatGround, {0, 0, 0});
  p.camera->transform().set_rotation(fr::euler(90, 0, 0));
  p.step(2);
  p.stick(1, 1);
  p.step(20);
  EXPECT_EQ(flat_length(p.pcState<fr::Vec3>("moveDir")), 0);
}

TEST(Movement, AimingMovesRelativeToThePlayerAndTurnsWithTheCamera) {
  PlayerWorld p(kFlatGround, {0, 0, 0});
  p.pc->aiming = true;
  p.camera->transform().set_rotation(fr::euler(0, 90, 0));
  p.step(2);
  p.stick(0, 1);
  p.step(3);
  const fr::Vec3 m = p.pcState<fr::Vec3>("moveDir");
  const fr::Vec3 f = p.player->transform().forward();
  EXPECT_GT(m.x * f.x + m.z * f.z, 0) << "along the player's own forward axis";
  p.step(60);
  EXPECT_NEAR(p.player->transform().euler_angles().y, 90, 1e-2);
}

// Jump presses reach the parkour probe, which (with nothing ahead) starts the plain jump.
struct JumpCase {
  const char* what;
  const char* actionState;  // played on layer 1 before the press; null: resting
  bool fadeToNull;
  bool jumps;
};

TEST(Movement, JumpIsBlockedDuringParkourAndHardLand) {
  const JumpCase cases[] = {
      {"resting action layer", nullptr, false, true},
      {"parkour state", "Climb_1", false, false},
      {"parkour state fading back to Null", "Climb_1", true, true},
      {"hard landing", "HardLand", false, false},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerWorld p(kFlatGround, {0, 0, 0});
    p.step(3);
    if (c.actionState) {
      p.anim->play(c.actionState, 1);
      p.step();
      ASSERT_TRUE(p.anim->current_state(1).is_name(c.actionState));
    }
    if (c.fadeToNull) {
      p.anim->cross_fade("Null", 0.5f, 1);
      p.step();
      ASSERT_TRUE(p.anim->next_state(1).is_name("Null"));
    }
    p.anim->set_float("moveY", 1);
    p.press("Jump");
    p.step();
    EXPECT_EQ(p.pc->isJumping, c.jumps);
  }
}

struct DropCase {
  float height;
  bool falls;
};

TEST(Movement, WalkingOffADropAboveOneStartsTheFallOnce) {
  for (DropCase c : {DropCase{3, true}, DropCase{1, false}}) {
    SCOPED_TRACE(c.height);
    PlayerWorld p(level_box("Ground", {-10, -1, -10}, {10, 0, 20}, "Ground") + "," +
                      level_box("Ledge", {-2, 0, -8}, {2, c.height, 0}),
                  {0, c.height, -1.5f});
    p.step(2);
    p.stick(0, 1);
    int starts = 0;
    int startFrame = -1;
    bool wasFalling = false;
    fr::Vec3 last = p.position();
    float lastStep = 0;
    int frame = 0;
    int notGroundedAfterStart = 0;
    for (; frame < 240; ++frame) {
      const float before = p.pcState<float>("fallCooldown");
      p.step();
      const fr::Vec3 now = p.position();
      const float stepLength = flat_length(now - last);
      if (p.pcState<float>("fallCooldown") != before) {
        ++starts;
        startFrame = frame;
        // The fall start nudges the player 0.2 forward on top of this frame's move.
        EXPECT_NEAR(stepLength - lastStep, 0.2f, 0.05f);
      }
      const bool falling = p.fallState();
      EXPECT_FALSE(falling && !wasFalling && startFrame != frame - 1 && startFrame != frame)
          << "the fall state began without a fall start";
      wasFalling = falling;
      if (startFrame >= 0 && !p.anim->get_bool("grounded")) ++notGroundedAfterStart;
      if (startFrame >= 0 && p.anim->get_bool("grounded")) break;
      last = now;
      lastStep = stepLength;
    }
    EXPECT_EQ(starts, c.falls ? 1 : 0);
    if (c.falls) {
      EXPECT_GE(notGroundedAfterStart, 18) << "0.3 s at 60 frames per second";
      EXPECT_NEAR(p.anim->get_float("lastHeight"), 3, 0.1f);
      EXPECT_NEAR(p.pcState<float>("lastHeight"), 3, 0.1f);
      p.stick(0, 0);
      p.step(30);
      EXPECT_NEAR(p.anim->get_float("lastHeight"), 3, 0.1f) << "kept on the landing surface";
      EXPECT_GT(p.position().y, -0.05f);
    } else {
      EXPECT_FALSE(p.fallState());
    }
  }
}

TEST(Movement, AfterAJumpLandsTheSpeedFactorIsOneForOneFrame) {
  PlayerWorld p(kFlatGround, {0, 0, 0});
  p.step(2);
  p.stick(0, 1);
  p.step(30);
  p.press("Jump");
  p.step();
  ASSERT_TRUE(p.pc->isJumping);
  EXPECT_EQ(p.pc->playerSpeed, p.pc->jumpVel.x);
  int frames = 0;
  while (p.pc->isJumping && frames < 180) {
    p.step();
    ++frames;
  }
  ASSERT_FALSE(p.pc->isJumping);
  EXPECT_GT(frames, 5) << "the take-off keeps the jump going";
  EXPECT_EQ(p.pc->playerSpeed, 1);
  p.step();
  EXPECT_EQ(p.pc->playerSpeed, 0.5f);
}

TEST(Movement, VerticalSpeedIsClampedToEightDownwards) {
  PlayerWorld p("", {0, 100, 0}, "");
  float fastest = 0;
  for (int i = 0; i < 120; ++i) {
    p.step();
    fastest = std::min(fastest, p.pcState<fr::Vec3>("moveDir").y);
  }
  EXPECT_EQ(fastest, -8);
}

TEST(Movement, SprintParkourAsksTheProbeEveryFrame) {
  PlayerWorld p(kFlatGround, {0, 0, 0});
  p.pc->runParkour = true;
  p.step(2);
  p.world().input().set_virtual_button("Run", true);
  p.stick(0, 1);
  int sprinting = 0;
  for (int i = 0; i < 120 && sprinting < 2; ++i) {
    p.step();
    sprinting = p.anim->current_state(0).is_tag("Sprint") ? sprinting + 1 : 0;
  }
  ASSERT_EQ(sprinting, 2);
  // The probe's verdict (nothing ahead: a zero point) reaches DoParkour, which records it.
  for (int i = 0; i < 10; ++i) {
    p.pcState<fr::Vec3>("pPoint") = {0, -99, 0};
    p.step();
    EXPECT_TRUE(p.pcState<bool>("runParkourTemp"));
    EXPECT_NE(p.pcState<fr::Vec3>("pPoint").y, -99) << "frame " << i;
  }
  EXPECT_FALSE(p.pc->isJumping) << "no plain jump out of sprint parkour";
}

TEST(Movement, OnALadderNothingRuns) {
  PlayerWorld p(kFlatGround, {0, 0, 0});
  p.step(2);
  // On the ladder: the action layer plays a "Ladder"-tagged state, which keeps isLadder set.
  p.anim->play("Ladder_Climb", 1);
  p.step(2);
  ASSERT_TRUE(p.pc->isLadder);
  p.anim->set_float("moveY", 0.7f);
  p.stick(0, 1);
  p.step(5);
  EXPECT_EQ(p.anim->get_float("moveY"), 0.7f);
}

}  // namespace
}  // namespace game

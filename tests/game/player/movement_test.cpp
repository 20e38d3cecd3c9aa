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

const std::string kOpenGround = level_box("Ground", {-30, -1, -30}, {30, 0, 30}, "Ground");

float flat_length(fr::Vec3 v) {
  return std::sqrt(v.x * v.x + v.z * v.z);
}

TEST(Movement, NoInputNoHorizontalMotionAndMoveYFallsAtFifteenPerSecond) {
  PlayerWorld p(kOpenGround, {0, 0, 0});
  p.step(3);
  const fr::Quat facing = p.player->transform().rotation();
  p.anim->set_float("moveY", 1);
  p.step();
  EXPECT_NEAR(p.anim->get_float("moveY"), 1 - 15 * fr::test::kDt, 1e-5);
  EXPECT_EQ(flat_length(p.pcState<fr::Vec3>("moveDir")), 0);
  EXPECT_LT(fr::angle(p.player->transform().rotation(), facing), 1e-3);
}

TEST(Movement, FullDiagonalIsNotNormalised) {
  PlayerWorld p(kOpenGround, {0, 0, 0});
  p.step(2);
  p.stick(1, 1);
  p.step(20);
  const float speed = p.pc->playerSpeed;
  ASSERT_EQ(speed, 0.5f);
  EXPECT_NEAR(flat_length(p.pcState<fr::Vec3>("moveDir")), std::sqrt(2.0f) * speed, 1e-4);
  EXPECT_EQ(p.anim->get_float("moveY"), 1);
}

TEST(Movement, CameraLookingStraightDownGivesNoHorizontalMotion) {
  PlayerWorld p(kOpenGround, {0, 0, 0});
  p.camera->transform().set_rotation(fr::euler(90, 0, 0));
  p.step(2);
  p.stick(1, 1);
  p.step(20);
  EXPECT_EQ(flat_length(p.pcState<fr::Vec3>("moveDir")), 0);
}

TEST(Movement, AimingMovesRelativeToThePlayerAndTurnsWithTheCamera) {
  PlayerWorld p(kOpenGround, {0, 0, 0});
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
struct ActionJumpCase {
  const char* what;
  const char* actionState;  // played on layer 1 before the press; null: resting
  bool fadeToNull;
  bool jumps;
};

TEST(Movement, JumpIsBlockedDuringParkourAndHardLand) {
  const ActionJumpCase cases[] = {
      {"resting action layer", nullptr, false, true},
      {"parkour state", "Climb_1", false, false},
      {"parkour state fading back to Null", "Climb_1", true, true},
      {"hard landing", "HardLand", false, false},
  };
  for (const ActionJumpCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerWorld p(kOpenGround, {0, 0, 0});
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
      // The capsule rolls round the ledge's edge a little before it leaves it.
      EXPECT_NEAR(p.anim->get_float("lastHeight"), 3, 0.15f);
      EXPECT_NEAR(p.pcState<float>("lastHeight"), 3, 0.15f);
      p.stick(0, 0);
      p.step(30);
      EXPECT_NEAR(p.anim->get_float("lastHeight"), 3, 0.15f) << "kept on the landing surface";
      EXPECT_GT(p.position().y, -0.05f);
    } else {
      EXPECT_FALSE(p.fallState());
    }
  }
}

TEST(Movement, AfterAJumpLandsTheSpeedFactorIsOneForOneFrame) {
  PlayerWorld p(kOpenGround, {0, 0, 0});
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
  PlayerWorld p(kOpenGround, {0, 0, 0});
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

// The stick's sideways push, whatever way the camera looks: the velocity handed to the mover
// points along the camera's flat right axis (or left), and the player turns to run that way.
TEST(Movement, ASidewaysPushGoesToTheCamerasRight) {
  struct Case {
    float cameraYaw, push;
  };
  for (Case c : {Case{0, 1}, Case{0, -1}, Case{90, 1}, Case{-135, 1}}) {
    SCOPED_TRACE(testing::Message() << "camera yaw " << c.cameraYaw << ", push " << c.push);
    PlayerWorld p(kOpenGround, {0, 0, 0});
    p.camera->transform().set_rotation(fr::euler(10, c.cameraYaw, 0));
    const fr::Vec3 right = fr::euler(0, c.cameraYaw, 0) * fr::vec3::right * c.push;
    p.step(2);
    p.stick(c.push, 0);
    p.step();
    const fr::Vec3 m = p.pcState<fr::Vec3>("moveDir");
    EXPECT_GT(flat_length(m), 0);
    EXPECT_LT(fr::angle(fr::Vec3(m.x, 0, m.z), right), 1e-2f);
    const fr::Vec3 start = p.position();
    p.step(90);
    const fr::Vec3 moved = p.position() - start;
    EXPECT_GT(flat_length(moved), 0.5f);
    EXPECT_LT(fr::angle(fr::Vec3(moved.x, 0, moved.z), right), 20);
    EXPECT_LT(fr::angle(p.player->transform().forward(), right), 1);
  }
}

// How far the player turned in the last frame, in degrees.
struct TurnMeter {
  PlayerWorld& p;
  fr::Quat last;
  explicit TurnMeter(PlayerWorld& pw) : p(pw), last(pw.player->transform().rotation()) {}
  float step() {
    p.step();
    const fr::Quat now = p.player->transform().rotation();
    const float turned = fr::angle(last, now);
    last = now;
    return turned;
  }
};

// From a stand the player turns three times as fast as when it is under way: 135 degrees per
// second times the turn factor, which standing raises to 3 and running lets fall back to 1.
TEST(Movement, TurnsTowardsTheStickAtTheStatesRate) {
  PlayerWorld p(kOpenGround, {0, 0, 0});
  p.step(90);
  ASSERT_TRUE(p.anim->current_state(0).is_name("Idle"));
  p.stick(0, -1);  // about turn
  TurnMeter turn(p);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(turn.step(), 405 * fr::test::kDt, 1e-2f) << "frame " << i;

  p.step(180);  // facing back, jogging
  ASSERT_TRUE(p.anim->current_state(0).is_name("Jog"));
  ASSERT_LT(fr::angle(p.player->transform().forward(), fr::vec3::back), 1);
  p.stick(-1, 0);  // a quarter turn to the camera's left
  turn.last = p.player->transform().rotation();
  for (int i = 0; i < 10; ++i)
    EXPECT_NEAR(turn.step(), 135 * fr::test::kDt, 0.05f) << "frame " << i;
}

// While aiming the player keeps facing the camera's way, so the stick's direction shows in the
// locomotion parameters unchanged by turning.
TEST(Movement, LocomotionParametersFollowTheStickAndTheRunButton) {
  PlayerWorld p(kOpenGround, {0, 0, 0});
  p.pc->aiming = true;
  p.step(2);
  p.stick(1, 0);
  // The sideways share eases in at 3 per second; "velX" follows it.
  for (int i = 1; i <= 10; ++i) {
    p.step();
    EXPECT_NEAR(p.anim->get_float("velX"), 3 * fr::test::kDt * i, 1e-4f) << "frame " << i;
  }
  p.step(30);
  EXPECT_NEAR(p.anim->get_float("velX"), 1, 1e-5f);
  p.stick(-1, 0);
  p.step(60);
  EXPECT_NEAR(p.anim->get_float("velX"), -1, 1e-5f);

  EXPECT_FALSE(p.anim->get_bool("sprint"));
  p.world().input().set_virtual_button("Run", true);
  p.step();
  EXPECT_TRUE(p.anim->get_bool("sprint"));
  p.world().input().set_virtual_button("Run", false);
  p.step();
  EXPECT_FALSE(p.anim->get_bool("sprint"));
}

// "turn": the stick's direction in eighths of a turn, taken into the player's frame twice.
TEST(Movement, TurnParameterCountsEighthsOfTheDirection) {
  struct Case {
    float playerYaw, x, y;
    int turn;
  };
  const Case cases[] = {
      {0, 0, 1, 0},
      {0, 1, 1, 1},
      {0, 1, 0, 2},
      {0, 0, -1, 4},
      {0, -1, 0, 6},
      {0, -1, 1, 7},
      {90, 0, 1, 6},
      {90, 1, 0, 0},
      {-90, 0, 1, 2},
      {0, 0, 0, 0},
      // 22.5 degrees is half an eighth: the half goes to the even neighbour.
      {0, 0.41421356f, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.playerYaw << " stick " << c.x << ", " << c.y);
    PlayerWorld p(kOpenGround, {0, 0, 0});
    p.pc->aiming = true;
    p.player->transform().set_rotation(fr::euler(0, c.playerYaw, 0));
    p.camera->transform().set_rotation(fr::euler(0, c.playerYaw, 0));
    p.anim->set_integer("turn", 99);
    p.stick(c.x, c.y);
    p.step(30);
    EXPECT_EQ(p.anim->get_integer("turn"), c.turn);
  }
}

// "grounded" holds on the ground once the fall cool-down has passed, and never in the air.
TEST(Movement, GroundedParameterWaitsForTheFallCooldown) {
  constexpr float kExactDt = 1.0f / 64;  // game times that floats hold exactly
  PlayerWorld p(kOpenGround, {0, 0, 0});
  p.w.step(4, kExactDt);
  ASSERT_TRUE(p.anim->get_bool("grounded"));
  const double next = p.world().time().time + kExactDt;
  p.pcState<float>("fallCooldown") = static_cast<float>(next);
  p.w.step(1, kExactDt);
  EXPECT_FALSE(p.anim->get_bool("grounded")) << "the cool-down ends after this frame";
  p.w.step(1, kExactDt);
  EXPECT_TRUE(p.anim->get_bool("grounded"));

  PlayerWorld air("", {0, 50, 0}, "");
  air.step(2);
  EXPECT_FALSE(air.anim->get_bool("grounded"));
}

// In the air the vertical speed falls by gravity.x per second while root motion drives the
// player and by gravity.y when it does not.
TEST(Movement, GravityFollowsTheRootMotionFlag) {
  for (bool rootMotion : {true, false}) {
    SCOPED_TRACE(rootMotion ? "root motion" : "no root motion");
    PlayerWorld p("", {0, 50, 0}, "");
    p.pc->gravity = {6, 11};
    p.anim->set_apply_root_motion(rootMotion);
    p.stick(0, 1);  // input keeps the idle easing of the vertical speed out of the way
    p.step(3);
    const float before = p.pcState<fr::Vec3>("moveDir").y;
    p.step();
    const float g = rootMotion ? 6.0f : 11.0f;
    EXPECT_NEAR(p.pcState<fr::Vec3>("moveDir").y - before, -g * fr::test::kDt, 1e-5f);
  }
}

// States that hold the player in place stop the mover's horizontal drive, except in a jump.
TEST(Movement, ActionStatesHaltTheHorizontalDriveUnlessJumping) {
  struct Case {
    const char* state;
    int layer;
    const char* tag;
  };
  const Case cases[] = {{"Sprint_Stop", 0, "Stop"},
                        {"Stealth_1", 0, "Stealth"},
                        {"Greet_1", 0, "Emote"},
                        {"HardLand", 1, "Stop"},
                        {"Climb_1", 1, "Parkour"}};
  for (const Case& c : cases) {
    for (bool jumping : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.state << (jumping ? " jumping" : ""));
      PlayerWorld p(kOpenGround, {0, 0, 0});
      p.anim->set_apply_root_motion(false);
      p.step(2);
      p.stick(0, 1);
      p.step(20);
      p.anim->play(c.state, c.layer);
      p.step();
      ASSERT_TRUE(p.anim->current_state(c.layer).is_tag(c.tag));
      p.pc->isJumping = jumping;
      const fr::Vec3 before = p.position();
      p.step();
      const float moved = flat_length(p.position() - before);
      if (jumping) {
        EXPECT_GT(flat_length(p.pcState<fr::Vec3>("moveDir")), 0.1f);
        EXPECT_GT(moved, 0.1f * fr::test::kDt);
      } else {
        EXPECT_EQ(flat_length(p.pcState<fr::Vec3>("moveDir")), 0);
        EXPECT_LT(moved, 1e-4f);
      }
    }
  }
}

// Upward speed never stays above the take-off speed jumpVel.y; the frame's own move still used
// the speed it had.
TEST(Movement, UpwardSpeedIsCappedAtTheTakeOffSpeed) {
  for (float takeOff : {4.0f, 6.5f}) {
    SCOPED_TRACE(takeOff);
    PlayerWorld p("", {0, 50, 0}, "");
    p.pc->jumpVel.y = takeOff;
    p.stick(0, 1);
    p.step(2);
    p.pcState<fr::Vec3>("moveDir").y = 10;
    const float y = p.position().y;
    p.step();
    EXPECT_EQ(p.pcState<fr::Vec3>("moveDir").y, takeOff);
    EXPECT_NEAR(p.position().y - y, (10 - p.pc->gravity.x * fr::test::kDt) * fr::test::kDt, 1e-3f);
  }
}

// The fall animation starts only above a height of 1.
TEST(Movement, FallStartsOnlyAboveAHeightOfOne) {
  for (float height : {1.0f, 1.05f}) {
    SCOPED_TRACE(height);
    PlayerWorld p(kOpenGround, {0, height, 0});
    p.step();
    ASSERT_EQ(p.pc->currentHeight, height) << "measured from where the player starts";
    bool fell = false;
    for (int i = 0; i < 30; ++i) {
      fell = fell || p.fallState();
      p.step();
    }
    EXPECT_EQ(fell, height > 1);
  }
}

// The take-off speed of a jump stays while the game time has not passed nxtJump.
TEST(Movement, TakeOffSpeedStaysUntilTheJumpTimeHasPassed) {
  constexpr float kExactDt = 1.0f / 64;
  PlayerWorld p(kOpenGround, {0, 0, 0});
  p.stick(0, 1);
  p.w.step(10, kExactDt);
  const double next = p.world().time().time + kExactDt;
  p.pcState<float>("nxtJump") = static_cast<float>(next);
  p.pcState<fr::Vec3>("moveDir").y = 3;
  p.w.step(1, kExactDt);
  EXPECT_EQ(p.pcState<fr::Vec3>("moveDir").y, 3) << "now equals nxtJump: kept";
  p.pcState<fr::Vec3>("moveDir").y = 3;
  p.player->transform().set_position({p.position().x, 0, p.position().z});
  p.w.step(1, kExactDt);
  EXPECT_EQ(p.pcState<fr::Vec3>("moveDir").y, 0) << "past nxtJump on the ground";
}

TEST(Movement, OnALadderNothingRuns) {
  PlayerWorld p(kOpenGround, {0, 0, 0});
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

// Jogging along +z just beside a box half a metre high and jumping, so that the capsule comes
// down overlapping its west edge by a sweep of amounts: within half a second of the landing the
// runner stands on the top (feet within 2 cm of it) or on the floor beside it, and stays there,
// never held on the edge in between.
TEST(Movement, ALandingOverABoxEdgeSettlesOnTopOrBesideIt) {
  const float side = 0.5f, top = 0.5f;
  for (int i = 0; i <= 10; ++i) {
    const float overlap = 0.05f + 0.025f * static_cast<float>(i);
    SCOPED_TRACE(testing::Message() << "overlap " << overlap);
    PlayerWorld p(kOpenGround + "," + level_box("Box", {side, 0, -9}, {side + 3.3f, top, 20}),
                  {side - 0.3f + overlap, 0, -14});
    p.step(2);
    p.stick(0, 1);
    p.w.run_for(1.4f);
    ASSERT_LT(p.position().z, -9.5f) << "jumps before the box";
    p.press("Jump");
    p.step();
    ASSERT_TRUE(p.pc->isJumping);
    int landed = -1;
    for (int f = 0; f < 150; ++f) {
      p.step();
      const float y = p.position().y;
      if (landed < 0 && !p.pc->isJumping) landed = f;
      if (landed < 0 || f < landed + 30) continue;  // half a second to settle
      const bool onTop = std::abs(y - top) < 0.02f, onFloor = std::abs(y) < 0.02f;
      EXPECT_TRUE(onTop || onFloor) << "feet at " << y << ", " << f - landed << " frames on";
      EXPECT_TRUE(p.mover->grounded());
      if (!onTop && !onFloor) break;
    }
    ASSERT_GE(landed, 0) << "never landed";
    ASSERT_LT(landed, 60);
    EXPECT_GT(p.position().z, -9) << "came down beside the box";
  }
}

// Jogging at a box and jumping, the runner climbs onto it and stands on its top, not on air a
// few centimetres above it: the mover, off during the climb, must not carry the rise of the jump
// from before it (which held the runner 5 cm over the city's step box raised by 1 m).
TEST(Movement, AfterAClimbTheRunnerStandsOnTheTop) {
  for (float height : {1.0f, 1.5f, 2.0f}) {
    SCOPED_TRACE(testing::Message() << "a box " << height << " m high");
    PlayerWorld p(kOpenGround + "," + level_box("Box", {-1.65f, 0, 3}, {1.65f, height, 14}),
                  {0, 0, 0});
    p.step(2);
    p.stick(0, 1);
    for (int f = 0; f < 300 && p.position().z < 1.8f; ++f)
      p.step();
    p.press("Jump");
    p.w.run_for(1.5f);
    p.stick(0, 0);
    p.w.run_for(1.5f);
    ASSERT_GT(p.position().y, height - 0.2f) << "climbed onto it";
    EXPECT_NEAR(p.position().y, height - 0.005f, 0.005f) << "on its top";
    EXPECT_TRUE(p.mover->grounded());
  }
}

// A walk paused for a moment walks on at its pace whichever way the runner faces. The short pauses
// end while the walk is still fading into Idle, so Idle starts with the stick held; facing
// south-east to south-west the direction class ("turn", the stick taken into the runner's frame
// twice) then read as a turn about, and the runner crept at the stick's 0.15 m/s between Idle and
// a turn on the spot for as long as it walked.
TEST(Movement, AShortPauseInAWalkWalksOnAtEveryFacing) {
  const float facings[] = {0, 90, 160, 225, 250, 315};
  const float pauses[] = {0.1f, 0.2f, 1.0f};
  constexpr float kWalk = 0.3f;
  for (float yaw : facings) {
    for (float pause : pauses) {
      SCOPED_TRACE(testing::Message() << "facing " << yaw << ", pause " << pause << " s");
      PlayerWorld p(kOpenGround, {0, 0, 0});
      p.player->transform().set_rotation(fr::euler(0, yaw, 0));
      p.camera->transform().set_rotation(fr::euler(0, yaw, 0));
      p.step(2);
      p.stick(0, kWalk);
      p.w.run_for(1.5f);
      ASSERT_TRUE(p.anim->current_state(0).is_name("Walk"));
      fr::Vec3 from = p.position();
      p.w.run_for(1);
      const float pace = flat_length(p.position() - from);
      p.stick(0, 0);
      p.w.run_for(pause);
      p.stick(0, kWalk);
      p.w.run_for(0.8f);
      EXPECT_TRUE(p.anim->current_state(0).is_name("Walk"))
          << "in " << p.anim->current_state(0).name;
      from = p.position();
      p.w.run_for(1);
      EXPECT_NEAR(flat_length(p.position() - from), pace, 0.05f * pace);
    }
  }
}

// The same gait covers the same ground per second at every frame rate: short moves of high frame
// rates (the walk's 0.2 m/s from the stick is under a millimetre a frame at 240 frames a
// second) are not lost.
TEST(Movement, EveryGaitIsAsFastAtEveryFrameRate) {
  struct Gait {
    const char* name;
    float stick;
    bool run;
  };
  for (Gait g : {Gait{"walk", 0.4f, false}, Gait{"jog", 1, false}, Gait{"sprint", 1, true}}) {
    float at60 = 0;
    for (float fps : {60.0f, 30.0f, 120.0f, 144.0f, 240.0f}) {
      SCOPED_TRACE(testing::Message() << g.name << " at " << fps << " frames a second");
      const float dt = 1 / fps;
      PlayerWorld p(kOpenGround, {0, 0, -28});
      p.w.step(2, dt);
      p.stick(0, g.stick);
      p.world().input().set_virtual_button("Run", g.run);
      p.w.run_for(2.5f, dt);  // up to its pace
      const float from = p.position().z;
      p.w.run_for(2, dt);
      const float speed = (p.position().z - from) / 2;
      if (fps == 60) at60 = speed;
      EXPECT_NEAR(speed, at60, 0.01f * at60) << "60 frames a second: " << at60 << " m/s";
    }
  }
}

}  // namespace
}  // namespace game

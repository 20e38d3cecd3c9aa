#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics_service.h"
#include "tests/engine/physics/physics_fixture.h"

namespace fr {
namespace {

using test::capsule_bottom;
using test::ContactLog;
using test::kPhysicsDt;
using test::PhysicsWorld;

// Drives a mover the way the game's locomotion does: a horizontal velocity, no vertical speed
// while grounded, gravity while in the air. One frame per call.
struct Walker {
  PhysicsWorld& w;
  CharacterController& m;
  float vy = 0;
  void frame(Vec3 horizontal) {
    w.step();
    vy = m.grounded() ? 0 : vy - 9.81f * kPhysicsDt;
    m.move((horizontal + Vec3(0, vy, 0)) * kPhysicsDt);
  }
  void frames(int n, Vec3 horizontal) {
    for (int i = 0; i < n; ++i)
      frame(horizontal);
  }
};

// A thin ramp whose top face leaves the floor (y = 0) at x = foot and rises along +x.
GameObject& ramp(PhysicsWorld& w, float degrees, float foot) {
  float a = degrees * kDeg2Rad;
  Vec3 along(std::cos(a), std::sin(a), 0), normal(-std::sin(a), std::cos(a), 0);
  Vec3 center = Vec3(foot, 0, 0) + along * 6.0f - normal * 0.1f;
  GameObject& o = w.box("Ramp", center, Vec3(12, 0.2f, 6));
  o.transform().set_rotation(angle_axis(degrees, vec3::forward));
  return o;
}

TEST(CharacterMover, SlidingAlongAWallKeepsTheTangentialPart) {
  for (float degrees : {30.0f, 45.0f, 60.0f}) {
    SCOPED_TRACE(degrees);
    PhysicsWorld w;
    w.floor();
    w.box("Wall", Vec3(0, 1, 3), Vec3(40, 4, 1));  // face at z = 2.5
    CharacterController& m = w.mover(Vec3(0));
    Walker walk{w, m};
    float speed = 3, a = degrees * kDeg2Rad;
    const int frames = 120;
    walk.frames(frames, Vec3(std::sin(a), 0, std::cos(a)) * speed);
    Vec3 p = m.transform().position();
    EXPECT_NEAR(p.x, frames * speed * std::sin(a) * kPhysicsDt, 0.01f);
    EXPECT_NEAR(p.z, 2.5f - m.radius() - m.skin_width(), 0.01f);
    EXPECT_NEAR(capsule_bottom(m), m.skin_width(), 0.01f);
    EXPECT_TRUE(m.grounded());
    EXPECT_TRUE(has(m.collision_flags(), CollisionFlags::sides));
    EXPECT_NEAR(m.velocity().x, speed * std::sin(a), 0.05f);
    EXPECT_NEAR(m.velocity().z, 0, 0.05f);
  }
}

TEST(CharacterMover, ClimbsStepsUpToItsStepOffset) {
  struct Case {
    float height, step_offset;
    bool climbed;
  };
  const Case cases[] = {
      {0.3f, 0.35f, true}, {0.4f, 0.35f, false}, {0.1f, 0.35f, true}, {0.3f, 0.25f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.height << " offset " << c.step_offset);
    PhysicsWorld w;
    w.floor();
    w.box("Step", Vec3(3, c.height * 0.5f, 0), Vec3(3, c.height, 4));  // front at x = 1.5
    CharacterController& m = w.mover(Vec3(0));
    m.set_step_offset(c.step_offset);
    Walker walk{w, m};
    walk.frames(60, Vec3(3, 0, 0));
    if (c.climbed) {
      EXPECT_GT(m.transform().position().x, 2.5f);
      EXPECT_NEAR(capsule_bottom(m), c.height + m.skin_width(), 0.01f);
      EXPECT_TRUE(m.grounded());
    } else {
      // Held a skin away from the step's edge, still on the floor.
      EXPECT_LT(m.transform().position().x, 1.5f - m.radius());
      EXPECT_GT(m.transform().position().x, 1.5f - m.radius() - m.skin_width() - 0.01f);
      EXPECT_NEAR(capsule_bottom(m), m.skin_width(), 0.01f);
    }
  }
}

// A rail lower than the step offset: walked into from the floor the mover steps onto it; jumped
// or dropped at it, it meets the rail's face in the air (lower than where the rail's edge would
// hold its round bottom) and stays in front of it, since the step offset lifts only a character
// on the ground. The airborne ones let go of the stick on landing.
TEST(CharacterMover, StepsOntoALowRailOnlyFromTheGround) {
  struct Case {
    const char* name;
    float bottom, rise;  // the capsule's bottom above its skin at the start; upward speed
    bool stepped;
  };
  const Case cases[] = {{"walking", 0, 0, true},
                        {"jumping at it", 0.1f, 0.8f, false},
                        {"dropping at it", 0.2f, 0, false}};
  const float rail = 0.35f, face = 1.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    w.floor();
    w.box("Rail", Vec3(face + 0.5f, rail * 0.5f, 0), Vec3(1, rail, 4));
    CharacterController& m = w.mover(Vec3(1.1f, c.bottom, 0), 0.3f, 1.8f, 0.04f);
    m.set_step_offset(0.4f);
    float vy = c.rise;
    bool landed = false;
    // Never higher than the jump itself goes while in the air.
    const float peak = capsule_bottom(m) + c.rise * c.rise / (2 * 9.81f) + 0.005f;
    for (int f = 0; f < 60; ++f) {
      w.step();
      landed = landed || (f > 0 && m.grounded());
      const bool pushing = c.stepped ? f < 12 : !landed;
      vy = f > 0 && m.grounded() ? 0 : vy - 9.81f * kPhysicsDt;
      m.move(Vec3(pushing ? 3.0f : 0.0f, vy, 0) * kPhysicsDt);
      if (!c.stepped) {
        EXPECT_LT(capsule_bottom(m), peak) << "stepped up in the air, frame " << f;
      }
    }
    EXPECT_TRUE(m.grounded());
    if (c.stepped) {
      EXPECT_NEAR(capsule_bottom(m), rail + m.skin_width(), 0.01f);
      EXPECT_GT(m.transform().position().x, face);
    } else {
      EXPECT_NEAR(capsule_bottom(m), m.skin_width(), 0.01f);
      EXPECT_LT(m.transform().position().x, face - m.radius());
    }
  }
}

TEST(CharacterMover, WalksUpSlopesWithinItsSlopeLimitOnly) {
  struct Case {
    float degrees, limit;
    bool walkable;
  };
  const Case cases[] = {
      {30, 45, true}, {60, 45, false}, {40, 45, true}, {50, 45, false}, {60, 70, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ramp " << c.degrees << " limit " << c.limit);
    PhysicsWorld w;
    w.floor();
    ramp(w, c.degrees, 1);
    CharacterController& m = w.mover(Vec3(0));
    m.set_slope_limit(c.limit);
    Walker walk{w, m};
    walk.frames(90, Vec3(2, 0, 0));
    float x = m.transform().position().x;
    if (c.walkable) {
      EXPECT_GT(x, 1.5f);
      EXPECT_GT(capsule_bottom(m), 1);
      EXPECT_TRUE(m.grounded());
    } else {
      EXPECT_LT(x, 1);
      EXPECT_LT(capsule_bottom(m), 0.2f);
    }
  }
}

TEST(CharacterMover, IsGroundedAfterLandingAndNotAfterWalkingOffALedge) {
  PhysicsWorld w;
  w.box("Platform", Vec3(0, 0.5f, 0), Vec3(4, 1, 4));  // top at y = 1, edges at x = +-2
  CharacterController& m = w.mover(Vec3(0, 3, 0));
  Walker walk{w, m};
  walk.frame(Vec3(0));
  EXPECT_FALSE(m.grounded());
  walk.frames(60, Vec3(0));
  EXPECT_TRUE(m.grounded());
  EXPECT_NEAR(capsule_bottom(m), 1 + m.skin_width(), 0.01f);
  // Standing still: a zero move keeps it grounded.
  m.move(Vec3(0));
  EXPECT_TRUE(m.grounded());
  while (m.transform().position().x < 2 + m.radius() + 0.05f)
    walk.frame(Vec3(2, 0, 0));
  EXPECT_FALSE(m.grounded());
  walk.frames(5, Vec3(2, 0, 0));
  EXPECT_FALSE(m.grounded());
  EXPECT_LT(capsule_bottom(m), 1);
}

// The player's capsule dropped beside a box edge at a sweep of offsets, for a second. The caller
// stops pushing it down as soon as it touches anything, as a game does whose own ground probe
// sees the box: only a free capsule gets gravity. An edge close under the axis holds the round
// bottom within 2 cm of the top, and it is grounded there; from farther out (even where the
// contact normal would be walkable) it slides off to the floor, never held in between.
TEST(CharacterMover, DroppedOntoABoxEdgeItStandsOrSlidesOff) {
  const float radius = 0.3f, skin = 0.04f;
  const float walkable = radius * std::sqrt(0.5f);  // where the contact normal is 45 degrees
  for (int i = 0; i <= 17; ++i) {
    const float offset = 0.02f * static_cast<float>(i);  // the box's side from the capsule's axis
    SCOPED_TRACE(testing::Message() << "axis " << offset << " short of the side");
    PhysicsWorld w;
    w.floor();
    w.box("Box", Vec3(2, 0.25f, 0), Vec3(2, 0.5f, 2));  // top at 0.5, side at x = 1
    CharacterController& m = w.mover(Vec3(1 - offset, 1, 0), radius, 1.8f, skin);
    m.set_step_offset(0.3f);
    float vy = 0;
    for (int f = 0; f < 60; ++f) {
      w.step();
      const bool touching = m.grounded() || m.collision_flags() != CollisionFlags::none;
      vy = touching ? 0 : vy - 9.81f * kPhysicsDt;
      m.move(Vec3(0, vy * kPhysicsDt, 0));
    }
    const float bottom = capsule_bottom(m);
    const bool on_top = std::abs(bottom - (0.5f + skin)) < 0.02f;
    const bool on_floor = std::abs(bottom - skin) < 0.01f;
    EXPECT_TRUE(m.grounded());
    EXPECT_TRUE(on_top || on_floor) << "held in the air at " << bottom;
    if (offset < 0.05f) {
      EXPECT_TRUE(on_top) << "the edge under the axis holds it";
    }
    if (offset > walkable - 0.05f) {
      EXPECT_TRUE(on_floor) << "slid off to the floor";
    }
  }
}

// The same edge met by a jog jump along the box's side, the capsule jogging on after it comes
// down, as the game's locomotion does (gravity only while in the air): within a second of the
// landing it stands on the top (its bottom within 2 cm of it) or on the floor, never held in
// between.
TEST(CharacterMover, JumpedAlongABoxEdgeItStandsOrSlidesOffWhileJoggingOn) {
  const float radius = 0.3f, skin = 0.04f;
  for (int i = 0; i <= 17; ++i) {
    const float offset = 0.02f * static_cast<float>(i);  // the box's side from the capsule's axis
    SCOPED_TRACE(testing::Message() << "axis " << offset << " short of the side");
    PhysicsWorld w;
    w.floor();
    w.box("Box", Vec3(2, 0.25f, 0), Vec3(2, 0.5f, 40));  // top at 0.5, side at x = 1
    CharacterController& m = w.mover(Vec3(1 - offset, 0.6f, -10), radius, 1.8f, skin);
    m.set_step_offset(0.3f);
    Walker walk{w, m, 3};
    int landed = -1;
    for (int f = 0; f < 150; ++f) {
      walk.frame(Vec3(0, 0, 3));
      if (landed < 0 && m.grounded()) landed = f;
    }
    ASSERT_GE(landed, 0);
    ASSERT_LT(landed, 90);  // a second of jogging on after it
    const float bottom = capsule_bottom(m);
    EXPECT_TRUE(m.grounded());
    EXPECT_TRUE(std::abs(bottom - (0.5f + skin)) < 0.02f || std::abs(bottom - skin) < 0.01f)
        << "held in the air at " << bottom;
  }
}

// Down a walkable ramp at the flat's pace, with no vertical speed while grounded as the game's
// locomotion moves: on the ramp in every frame, grounded, and as fast over the ground as on the
// flat (up the ramp the same).
TEST(CharacterMover, WalksDownAndUpAWalkableRampOnItsSurface) {
  for (float degrees : {15.0f, 30.0f}) {
    for (float way : {-1.0f, 1.0f}) {
      SCOPED_TRACE(testing::Message() << degrees << " degrees, " << (way < 0 ? "down" : "up"));
      PhysicsWorld w;
      w.floor();
      ramp(w, degrees, 0);
      const float slope = std::tan(degrees * kDeg2Rad);
      const float startX = way < 0 ? 8.0f : -1.0f;
      CharacterController& m =
          w.mover(Vec3(startX, way < 0 ? startX * slope : 0, 0), 0.3f, 1.8f, 0.04f);
      m.set_step_offset(0.3f);
      Walker walk{w, m};
      walk.frame(Vec3(0));
      int onRamp = 0;
      for (int f = 0; f < 150; ++f) {
        const Vec3 before = m.transform().position();
        walk.frame(Vec3(3 * way, 0, 0));
        const Vec3 p = m.transform().position();
        if (p.x < 1 || p.x > 7) continue;
        ++onRamp;
        EXPECT_TRUE(m.grounded()) << "frame " << f;
        // The round bottom touches the ramp where its normal points at the capsule's axis.
        const float surface = p.x * slope + 0.3f * (1 / std::cos(degrees * kDeg2Rad) - 1);
        EXPECT_NEAR(capsule_bottom(m), surface + m.skin_width(), 0.03f) << "frame " << f;
        EXPECT_NEAR(std::abs(p.x - before.x) / kPhysicsDt, 3, 0.15f) << "frame " << f;
      }
      EXPECT_GT(onRamp, 100);
    }
  }
}

// Jumping at a low wall (a parapet, higher than the step offset) and coming down against its
// face while still pushing into it, from a few run-ups: the landing is grounded as soon as the
// capsule is down on the floor, whatever touched first, and stays grounded at the wall's foot.
TEST(CharacterMover, LandingAgainstALowWallIsGroundedAtItsFoot) {
  const float face = 2, skin = 0.04f;
  for (float runUp : {0.3f, 0.6f, 0.9f, 1.2f}) {
    SCOPED_TRACE(testing::Message() << "run-up " << runUp);
    PhysicsWorld w;
    w.floor();
    w.box("Parapet", Vec3(face + 0.075f, 0.2f, 0), Vec3(0.15f, 0.4f, 4));
    CharacterController& m = w.mover(Vec3(face - 0.3f - skin - runUp, 0, 0), 0.3f, 1.8f, skin);
    m.set_step_offset(0.3f);
    Walker walk{w, m, 2.5f};
    int down = -1, grounded = -1;
    for (int f = 0; f < 90; ++f) {
      walk.frame(Vec3(3, 0, 0));
      if (f == 0) continue;
      if (down < 0 && capsule_bottom(m) < skin + 0.01f) down = f;
      if (down >= 0 && grounded < 0 && m.grounded()) grounded = f;
      if (grounded >= 0) {
        EXPECT_TRUE(m.grounded()) << "frame " << f;
      }
    }
    ASSERT_GE(down, 0) << "never came down";
    EXPECT_LE(grounded - down, 1) << "down on the floor but not grounded";
    EXPECT_NEAR(m.transform().position().x, face - 0.3f - skin, 0.01f);
    EXPECT_NEAR(capsule_bottom(m), skin, 0.01f);
  }
}

TEST(CharacterMover, StopsUnderACeilingAndReportsIt) {
  PhysicsWorld w;
  w.floor();
  w.box("Ceiling", Vec3(0, 2.5f + 0.5f, 0), Vec3(4, 1, 4));  // underside at 2.5
  CharacterController& m = w.mover(Vec3(0));
  w.physics_step();
  CollisionFlags f = m.move(Vec3(0, 1, 0));
  EXPECT_TRUE(has(f, CollisionFlags::above));
  EXPECT_NEAR(capsule_bottom(m) + m.height(), 2.5f - m.skin_width(), 0.01f);
}

// Whether the capsule of m overlaps any other collider by more than a tenth of a millimetre.
bool buried(PhysicsWorld& w, CharacterController& m, std::vector<Collider*>& found) {
  Vec3 c = m.transform().position() + m.center();
  float half = m.height() * 0.5f - m.radius();
  w.physics().overlap_capsule(c - Vec3(0, half, 0), c + Vec3(0, half, 0), m.radius() - 1e-4f, found,
                              LayerMask{~0u});
  for (Collider* other : found) {
    if (other != &m) return true;
  }
  return false;
}

TEST(CharacterMover, TenThousandRandomMovesNeverLeaveTheCapsuleInsideABox) {
  PhysicsWorld w;
  w.floor(0, 10);
  w.box("North", Vec3(0, 2, 10.5f), Vec3(22, 4, 1));
  w.box("South", Vec3(0, 2, -10.5f), Vec3(22, 4, 1));
  w.box("East", Vec3(10.5f, 2, 0), Vec3(1, 4, 22));
  w.box("West", Vec3(-10.5f, 2, 0), Vec3(1, 4, 22));
  w.box("Lid", Vec3(0, 4.5f, 0), Vec3(22, 1, 22));
  Random random(7);
  for (int i = 0; i < 40; ++i) {
    Vec3 p(random.range(-9.0f, 9.0f), random.range(0.0f, 3.0f), random.range(-9.0f, 9.0f));
    if (std::abs(p.x) < 3 && std::abs(p.z) < 3) continue;  // the start stays clear
    Vec3 size(random.range(0.3f, 2.5f), random.range(0.2f, 2.0f), random.range(0.3f, 2.5f));
    GameObject& b = w.box("Clutter" + std::to_string(i), p, size);
    b.transform().set_euler_angles(
        Vec3(random.range(-30.0f, 30.0f), random.range(0.0f, 360.0f), random.range(-30.0f, 30.0f)));
  }
  CharacterController& m = w.mover(Vec3(0));
  m.set_step_offset(0.4f);
  w.physics_step();
  std::vector<Collider*> found;
  int buried_moves = 0;
  for (int i = 0; i < 10000; ++i) {
    float reach = i % 97 == 0 ? 3.0f : 0.4f;
    Vec3 d(random.range(-reach, reach), random.range(-reach, reach * 0.5f),
           random.range(-reach, reach));
    m.move(d);
    if (buried(w, m, found)) {
      if (buried_moves++ == 0) ADD_FAILURE() << "buried after move " << i;
    }
    if (i % 50 == 0) w.step();
  }
  EXPECT_EQ(buried_moves, 0);
}

TEST(CharacterMover, ADisabledMoverIsNotHitAndLeavesTriggersWithoutAnExit) {
  PhysicsWorld w;
  w.floor();
  GameObject& volume = w.trigger_box("Volume", Vec3(0, 1, 0), Vec3(4, 2, 4));
  auto& log = volume.add_component<ContactLog>();
  CharacterController& m = w.mover(Vec3(0));
  auto& mover_log = m.object().add_component<ContactLog>();
  w.physics_step();
  EXPECT_EQ(log.enters, 1);
  EXPECT_EQ(mover_log.enters, 1);
  EXPECT_EQ(log.log.front(), "enter Mover");
  // Rays start inside the trigger, which they therefore do not hit.
  RaycastHit hit;
  ASSERT_TRUE(w.physics().raycast(Vec3(1.5f, 1, 0), Vec3(-1, 0, 0), hit));
  EXPECT_EQ(hit.collider, static_cast<Collider*>(&m));

  m.set_enabled(false);
  EXPECT_FALSE(w.physics().raycast(Vec3(1.5f, 1, 0), Vec3(-1, 0, 0), hit));
  std::vector<Collider*> found;
  w.physics().overlap_sphere(Vec3(0, 1, 0), 0.2f, found);
  EXPECT_EQ(found.size(), 1u);  // the volume only
  int stays = log.stays;
  w.step(5);
  EXPECT_EQ(log.exits, 0);
  EXPECT_EQ(mover_log.exits, 0);
  EXPECT_EQ(log.stays, stays);
  EXPECT_EQ(m.move(Vec3(1, 0, 0)), CollisionFlags::none);
  EXPECT_EQ(m.transform().position().x, 0);

  m.set_enabled(true);
  w.physics_step();
  EXPECT_EQ(log.enters, 2);
  EXPECT_EQ(mover_log.enters, 2);
  EXPECT_EQ(log.exits, 0);
  m.transform().set_position(Vec3(10, 0, 0));
  w.physics_step();
  EXPECT_EQ(log.exits, 1);
  EXPECT_EQ(mover_log.exits, 1);
}

TEST(CharacterMover, AnIgnoredLayerPairLetsItPassThroughABoxThatRaysStillHit) {
  PhysicsWorld w;
  w.floor();
  const int player = 8, drone = 9;
  w.box("Gate", Vec3(2, 1, 0), Vec3(0.5f, 2, 4), drone);
  CharacterController& m = w.mover(Vec3(0), 0.5f, 2, 0.08f, player);
  w.physics().ignore_layer_collision(player, drone);
  EXPECT_TRUE(w.physics().get_ignore_layer_collision(drone, player));
  Walker walk{w, m};
  walk.frames(60, Vec3(3, 0, 0));
  EXPECT_GT(m.transform().position().x, 2.9f);
  RaycastHit hit;
  ASSERT_TRUE(w.physics().raycast(Vec3(0, 1, 0), Vec3(1, 0, 0), hit, 10, LayerMask{1u << drone}));
  EXPECT_EQ(hit.object()->name(), "Gate");

  // Colliding again blocks it at once.
  w.physics().ignore_layer_collision(player, drone, false);
  walk.frames(60, Vec3(-3, 0, 0));
  EXPECT_NEAR(m.transform().position().x, 2.25f + m.radius() + m.skin_width(), 0.01f);
}

TEST(CharacterMover, TheIgnoreMatrixAppliesToTriggersAtOnce) {
  PhysicsWorld w;
  w.floor();
  const int player = 8, drone = 9;
  GameObject& volume = w.trigger_box("Volume", Vec3(0, 1, 0), Vec3(4, 2, 4));
  volume.set_layer(drone);
  auto& log = volume.add_component<ContactLog>();
  w.mover(Vec3(0), 0.5f, 2, 0.08f, player);
  w.physics_step();
  EXPECT_EQ(log.enters, 1);
  w.physics().ignore_layer_collision(player, drone);
  w.physics_step();
  EXPECT_EQ(log.exits, 1);
  int stays = log.stays;
  w.step(3);
  EXPECT_EQ(log.stays, stays);
  w.physics().ignore_layer_collision(player, drone, false);
  w.physics_step();
  EXPECT_EQ(log.enters, 2);
}

TEST(CharacterMover, AskingForTheIgnoreMatrixItHoldsLeavesTheBodiesAlone) {
  PhysicsWorld w;
  w.floor();
  const int player = 8, drone = 9;
  w.box("Gate", Vec3(2, 1, 0), Vec3(1), drone);
  w.box("Crate", Vec3(-2, 1, 0));
  w.mover(Vec3(0), 0.5f, 2, 0.08f, player);
  btCollisionWorld& bullet = static_cast<PhysicsService&>(w.physics()).bullet_world();
  // A body taken out of the world and put back gets a new broadphase proxy, with a new id.
  const auto proxies = [&] {
    std::vector<int> ids;
    for (int i = 0; i < bullet.getNumCollisionObjects(); ++i)
      ids.push_back(bullet.getCollisionObjectArray()[i]->getBroadphaseHandle()->m_uniqueId);
    return ids;
  };
  const std::vector<int> before = proxies();
  w.physics().ignore_layer_collision(player, drone);
  const std::vector<int> ignored = proxies();
  EXPECT_NE(ignored, before);
  w.physics().ignore_layer_collision(player, drone);
  w.physics().ignore_layer_collision(drone, player);
  EXPECT_EQ(proxies(), ignored);
  w.physics().ignore_layer_collision(player, drone, false);
  EXPECT_NE(proxies(), ignored);
  EXPECT_FALSE(w.physics().get_ignore_layer_collision(player, drone));
}

TEST(CharacterMover, SettingThePositionCarriesTheCapsule) {
  PhysicsWorld w;
  w.floor();
  CharacterController& m = w.mover(Vec3(0));
  m.transform().set_position(Vec3(5, 0, 0));
  RaycastHit hit;
  ASSERT_TRUE(w.physics().raycast(Vec3(5, 5, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, static_cast<Collider*>(&m));
  EXPECT_NEAR(hit.point.y, 2, 1e-3f);
  // A parent moving carries it too.
  GameObject& holder = w.world.create_object("Holder");
  m.transform().set_parent(&holder.transform());
  holder.transform().set_position(Vec3(0, 0, 3));
  ASSERT_TRUE(w.physics().raycast(Vec3(5, 5, 3), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, static_cast<Collider*>(&m));
}

// Walking into a loose body pushes it ahead at the mover's pace, as far as a runner's push can
// move its mass: a crate goes along at a walk and at a sprint, a heavy body stays where it is, one
// brushed past within the skin is not pushed, and a kinematic one is a wall.
TEST(CharacterMover, PushesLooseBodiesItWalksIntoByTheirMass) {
  struct Case {
    const char* name;
    float mass, speed;
    bool kinematic;
    Vec3 start, way;    // the mover's feet; the way it walks
    float least, most;  // how far the body goes along the way in 1.5 s
  };
  const Case cases[] = {
      {"a crate at a walk", 8, 1.2f, false, {1.3f, 0, 0}, {1, 0, 0}, 1.1f, 1.6f},
      {"a crate at a sprint", 8, 5, false, {1.3f, 0, 0}, {1, 0, 0}, 6, 7.3f},
      {"a crate walked into at a slant",
       8,
       2,
       false,
       {1.2f, 0, -0.45f},
       {0.8f, 0, 0.6f},
       0.4f,
       1.2f},
      {"a heavy body", 500, 5, false, {1.3f, 0, 0}, {1, 0, 0}, -0.01f, 0.05f},
      {"a kinematic body", 8, 5, true, {1.3f, 0, 0}, {1, 0, 0}, -0.01f, 0.01f},
      {"a crate brushed past", 8, 5, false, {1.58f, 0, -2}, {0, 0, 1}, -0.01f, 0.01f},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    w.floor();
    Rigidbody& crate = w.body("Crate", Vec3(2.2f, 0.3f, 0), Vec3(0.6f), c.mass);
    crate.set_kinematic(c.kinematic);
    w.step(30);  // the crate settles on the floor
    CharacterController& m = w.mover(c.start, 0.3f, 1.8f, 0.04f);
    m.set_step_offset(0.3f);
    const Vec3 from = crate.transform().position();
    Walker walk{w, m};
    const Vec3 way = normalized(c.way);
    walk.frames(90, way * c.speed);
    const Vec3 moved = crate.transform().position() - from;
    const float along = dot(moved, way);
    EXPECT_GE(along, c.least);
    EXPECT_LE(along, c.most);
    if (c.least > 0 && way.z == 0) {
      // Ahead of the mover all the way, never left behind or run through.
      EXPECT_GT(dot(crate.transform().position() - m.transform().position(), way), 0.5f);
    }
  }
}

// A crate pushed along a ledge goes over its edge and falls to the ground below.
TEST(CharacterMover, PushesACrateOffALedge) {
  PhysicsWorld w;
  w.floor();
  w.box("Ledge", Vec3(0, 0.5f, 0), Vec3(4, 1, 4));  // top at y = 1, edge at x = 2
  Rigidbody& crate = w.body("Crate", Vec3(1.2f, 1.3f, 0), Vec3(0.6f), 8);
  w.step(30);
  CharacterController& m = w.mover(Vec3(0, 1, 0), 0.3f, 1.8f, 0.04f);
  Walker walk{w, m};
  float fastest_down = 0;
  for (int i = 0; i < 120; ++i) {
    // The mover stops short of the edge; the crate goes on over it.
    walk.frame(m.transform().position().x < 1.5f ? Vec3(1.2f, 0, 0) : Vec3(0));
    fastest_down = std::min(fastest_down, crate.velocity().y);
  }
  EXPECT_LT(fastest_down, -2) << "it fell";
  EXPECT_NEAR(crate.transform().position().y, 0.3f, 0.05f) << "onto the ground";
  EXPECT_GT(crate.transform().position().x, 2);
  EXPECT_NEAR(capsule_bottom(m), 1 + m.skin_width(), 0.01f) << "the mover stays on the ledge";
}

TEST(CharacterMover, VelocityIsTheLastMoveOverTheFrameTime) {
  PhysicsWorld w;
  w.floor();
  CharacterController& m = w.mover(Vec3(0));
  w.physics_step();
  m.move(Vec3(0.1f, 0, 0));
  EXPECT_NEAR(m.velocity().x, 0.1f / kPhysicsDt, 1e-3f);
  // Below the minimum move distance nothing moves.
  m.move(Vec3(0.0005f, 0, 0));
  EXPECT_NEAR(m.transform().position().x, 0.1f, 1e-5f);
  EXPECT_EQ(m.velocity(), Vec3(0));
}

}  // namespace
}  // namespace fr

/*
 * Checks ground sensing in small worlds built box by box, then stepped or called directly. The
 * first group pins down a probe that combines a sphere sweep with a backup ray and runs in one
 * chosen update pass. The second group checks a slope meter that merges one sphere reading with
 * two rays. Expected values follow from the box geometry, so moving a box or changing a probe size
 * means working them out again.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/player/ground_checker.h"
#include "game/player/ground_ditector.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "tests/game/player/player_test_support.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using fr::test::field;

// The size goes into the object's scale and the collider keeps its default shape, so a surface's
// height is the centre plus half the scaled height: centre -0.7 with height 1 puts the top at
// -0.2.
fr::GameObject& add_box(fr::World& w, const std::string& name, fr::Vec3 center, fr::Vec3 size,
                        fr::Vec3 euler = {0, 0, 0}, const std::string& layer = "Default") {
  fr::GameObject& o = w.create_object(name);
  o.transform().set_pose(center, fr::euler(euler));
  o.transform().set_local_scale(size);
  o.set_layer(w.layer(layer));
  o.add_component<fr::BoxCollider>();
  return o;
}

// A probe whose sphere (radius 0.2, bottom 0.1 above the object) sweeps down to the object's
// own height, and whose backup ray (from 0.1 above) reaches 0.3 below it.
GroundDitector& add_probe(fr::World& w, fr::Vec3 at, GroundDitector::updateType pass) {
  fr::GameObject& o = w.create_object("Probe");
  o.transform().set_position(at);
  auto& g = o.add_component<GroundDitector>();
  g.UpdateType = pass;
  g.groundLayer = w.mask({"Default"});
  g.yAxis = 0.3f;
  g.radius = 0.2f;
  g.maxDist = 0.1f;
  return g;
}

// The sphere's sweep ends at height 0, above the top at -0.2, while the ray reaches -0.3 and finds
// it. Grounding by the ray alone leaves hitTransform null, with dw telling of the sphere and fw of
// the ray. Red is the grounded colour.
TEST(GroundDitector, LedgeBelowTheSphereButWithinTheBackupRay) {
  fr::test::TestWorld w;
  test::register_types();
  add_box(*w, "Ledge", {0, -0.7f, 0}, {2, 1, 2});  // top 0.2 below the probe object
  GroundDitector& g = add_probe(*w, {0, 0, 0}, GroundDitector::updateType::update);
  w.step();
  EXPECT_TRUE(g.isGrounded);
  EXPECT_FALSE(g.hitTransform);
  EXPECT_FALSE(field<bool>(g, "dw"));
  EXPECT_TRUE(field<bool>(g, "fw"));
  EXPECT_EQ(field<fr::Color>(g, "col"), (fr::Color{1, 0, 0, 1}));
}

// At x = 0.1 the sphere's underside is about 0.17 below its centre. The centre sinks from 0.3 to
// 0.2, so the rim goes from 0.127 down to 0.027 and meets the top at 0.05 on the way. The ray
// drops at x = 0 and passes beside the box.
TEST(GroundDitector, SurfaceBesideTheRayCaughtBySphereOnly) {
  fr::test::TestWorld w;
  test::register_types();
  // From x = 0.1, top 0.05 above the probe object: only the sphere's rim reaches it.
  fr::GameObject& edge = add_box(*w, "Edge", {0.6f, -0.45f, 0}, {1, 1, 2});
  GroundDitector& g = add_probe(*w, {0, 0, 0}, GroundDitector::updateType::update);
  w.step();
  EXPECT_TRUE(g.isGrounded);
  EXPECT_EQ(g.hitTransform, &edge);
  EXPECT_TRUE(field<bool>(g, "dw"));
  EXPECT_FALSE(field<bool>(g, "fw"));
}

TEST(GroundDitector, NothingBelowIsAirborne) {
  fr::test::TestWorld w;
  test::register_types();
  add_box(*w, "Far", {0, -5, 0}, {2, 1, 2});
  GroundDitector& g = add_probe(*w, {0, 0, 0}, GroundDitector::updateType::update);
  w.step();
  EXPECT_FALSE(g.isGrounded);
  EXPECT_FALSE(g.hitTransform);
  EXPECT_EQ(field<fr::Color>(g, "col"), (fr::Color{0, 0, 1, 1}));
}

// The surface lies at height 0, within the ray's reach, so only the layer mask can keep the probe
// airborne.
TEST(GroundDitector, OtherLayersAreNotGround) {
  fr::test::TestWorld w;
  test::register_types();
  add_box(*w, "Water", {0, -0.5f, 0}, {2, 1, 2}, {0, 0, 0}, "Water");
  GroundDitector& g = add_probe(*w, {0, 0, 0}, GroundDitector::updateType::update);
  w.step();
  EXPECT_FALSE(g.isGrounded);
}

// Frames of half a physics step: a step runs in every other frame.
TEST(GroundDitector, PhysicsPassChangesOnlyInPhysicsSteps) {
  fr::test::TestWorld w;
  test::register_types();
  add_box(*w, "Floor", {0, -0.5f, 0}, {4, 1, 4});
  GroundDitector& g = add_probe(*w, {0, 5, 0}, GroundDitector::updateType::fixedUpdate);
  const float half = w->time().fixed_delta_time / 2;
  auto frame = [&] {
    // Physics time moves on only when a step runs, so comparing it before and after tells whether
    // this frame had one.
    const double before = w->time().fixed_time;
    w.step(1, half);
    return w->time().fixed_time != before;
  };
  // Runs frames until one has just held a physics step, which fixes the phase: the next frame has
  // none and the one after has one. The limit of four keeps a stalled clock from looping for ever.
  for (int i = 0; i < 4 && !frame(); ++i) {
  }
  ASSERT_FALSE(g.isGrounded);
  g.transform().set_position({0, 0, 0});
  ASSERT_FALSE(frame()) << "the frame after a step runs none";
  EXPECT_FALSE(g.isGrounded) << "frames between steps keep the last value";
  ASSERT_TRUE(frame());
  EXPECT_TRUE(g.isGrounded);
  g.transform().set_position({0, 5, 0});
  ASSERT_FALSE(frame());
  EXPECT_TRUE(g.isGrounded);
  ASSERT_TRUE(frame());
  EXPECT_FALSE(g.isGrounded);
}

TEST(GroundDitector, EachPassRunsOnlyInItsOwnCall) {
  for (auto pass : {GroundDitector::updateType::update, GroundDitector::updateType::lateUpdate,
                    GroundDitector::updateType::fixedUpdate}) {
    fr::test::TestWorld w;
    test::register_types();
    add_box(*w, "Floor", {0, -0.5f, 0}, {4, 1, 4});
    GroundDitector& g = add_probe(*w, {0, 0, 0}, pass);
    w.step();  // set-up
    // Cleared before each direct call, so a true value can only come from the call just made and
    // not from the set-up step.
    g.isGrounded = false;
    g.update();
    EXPECT_EQ(g.isGrounded, pass == GroundDitector::updateType::update);
    g.isGrounded = false;
    g.late_update();
    EXPECT_EQ(g.isGrounded, pass == GroundDitector::updateType::lateUpdate);
    g.isGrounded = false;
    g.fixed_update();
    EXPECT_EQ(g.isGrounded, pass == GroundDitector::updateType::fixedUpdate);
  }
}

TEST(GroundDitector, PhonesNeverDrawTheProbe) {
  fr::test::TestWorld w;
  test::register_types();
  // Set before the probe exists, so the probe meets the mobile setting from its first frame.
  w->app().mobile = true;
  GroundDitector& g = add_probe(*w, {0, 0, 0}, GroundDitector::updateType::update);
  g.debug = true;
  w.step();
  EXPECT_FALSE(g.debug);
}

// GroundChecker: the sphere sees only "Ignore Raycast" surfaces and the rays never do, so each
// of the three readings comes from a surface of its own. The probe origin is (0, 1, 0); ray A
// starts at (-0.2, 1, 0.16) and ray B at (0.2, 1, -0.16).
struct Slopes {
  // Without a CharacterController the checker logs an error and measures nothing by itself, so
  // readings come only from check(). The log capture is a member because it must exist before the
  // constructor's body steps the world.
  fr::test::TestWorld w;
  GroundChecker* checker = nullptr;
  fr::LogCapture log;

  // A negative sphereAngle or a null ray angle leaves that surface out. Zero can't mean absent,
  // since a level surface is a case of its own.
  Slopes(float sphereAngle, const float* angleA, const float* angleB) {
    test::register_types();
    if (sphereAngle >= 0) {
      // A big block whose top face passes through (0, 0.5, 0), tilted about z.
      const fr::Vec3 up = fr::rotate(fr::euler(0, 0, sphereAngle), fr::vec3::up);
      // The centre lies 5 below the wanted point along the tilted up direction, half the block's
      // thickness, so the top face passes through that point at whatever angle.
      add_box(*w, "SphereSurface", fr::Vec3(0, 0.5f, 0) - up * 5.0f, {10, 10, 10},
              {0, 0, sphereAngle}, "Ignore Raycast");
    }
    // Small slabs, long along their tilt so that the ray meets the top face.
    if (angleA) add_box(*w, "A", {-0.2f, 0.4f, 0.16f}, {0.5f, 0.1f, 0.12f}, {0, 0, *angleA});
    // B tilts about x and A about z. Each slab is 0.12 wide across its tilt, which keeps it clear
    // of the other ray.
    if (angleB) add_box(*w, "B", {0.2f, 0.4f, -0.16f}, {0.12f, 0.1f, 0.5f}, {*angleB, 0, 0});
    fr::GameObject& o = w->create_object("Checker");
    checker = &o.add_component<GroundChecker>();
    checker->castingMask = w->mask({"Ignore Raycast"});
    w.step();
  }
  void check() { checker->CheckGround({0, 1, 0}); }
};

// The readings 0, 30 and 32 have the median 30, while their mean would be about 20.7. The
// direction's length is sin 30 = 0.5.
TEST(GroundChecker, AngleIsTheMedianOfSphereAndRays) {
  const float a = 0, b = 32;
  Slopes s(30, &a, &b);
  s.check();
  EXPECT_NEAR(s.checker->groundSlopeAngle, 30, 0.1f);
  EXPECT_NEAR(fr::length(s.checker->groundSlopeDir), 0.5f, 1e-3) << "sine of the slope";
  EXPECT_LT(s.checker->groundSlopeDir.y, 0) << "points downhill";
}

// With two readings left, the result is their mean: (30 + 0) / 2 = 15.
TEST(GroundChecker, RayBMissAveragesSphereAndRayA) {
  const float a = 0;
  Slopes s(30, &a, nullptr);
  s.check();
  EXPECT_NEAR(s.checker->groundSlopeAngle, 15, 0.1f);
}

// Ray B's 50 is left out when ray A misses: averaging it with the sphere's 30 would give 40.
TEST(GroundChecker, RayAMissKeepsTheSphereAngle) {
  const float b = 50;
  Slopes s(30, nullptr, &b);
  s.check();
  EXPECT_NEAR(s.checker->groundSlopeAngle, 30, 0.1f);
}

// The values are set after the set-up step, so they can only survive if the check writes nothing
// when the sphere misses.
TEST(GroundChecker, SphereMissKeepsThePreviousReading) {
  Slopes s(-1, nullptr, nullptr);
  s.checker->groundSlopeAngle = 12;
  s.checker->groundSlopeDir = {0.1f, 0, 0};
  s.check();
  EXPECT_EQ(s.checker->groundSlopeAngle, 12);
  EXPECT_EQ(s.checker->groundSlopeDir, fr::Vec3(0.1f, 0, 0));
}

TEST(GroundChecker, LevelFloorHasNoDownhillDirection) {
  const float a = 0, b = 0;
  Slopes s(0, &a, &b);
  s.check();
  EXPECT_NEAR(s.checker->groundSlopeAngle, 0, 1e-3);
  EXPECT_EQ(s.checker->groundSlopeDir, fr::vec3::zero);
}

TEST(GroundChecker, WithoutAMoverItSaysSoOnceAndStaysInert) {
  fr::LogCapture log;
  fr::test::TestWorld w;
  test::register_types();
  add_box(*w, "Slope", {0, -0.6f, 0}, {4, 1, 4}, {0, 0, 20});
  fr::GameObject& o = w->create_object("Checker");
  auto& c = o.add_component<GroundChecker>();
  c.castingMask = w->mask({"Default"});
  // Thirty frames with a single log line show that the error isn't repeated each step.
  w.step(30);
  EXPECT_EQ(c.groundSlopeAngle, 0);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, fr::LogLevel::error);
  EXPECT_EQ(log.lines()[0].text, "GroundChecker did not find a CharacterController component.");
}

// The mover is never told to move and hangs far above the slope, so it isn't grounded and the
// preset 7 has to outlast thirty frames.
TEST(GroundChecker, AirborneMoverKeepsTheLastReading) {
  fr::test::TestWorld w;
  test::register_types();
  add_box(*w, "Slope", {0, -20, 0}, {40, 1, 40}, {0, 0, 20});
  fr::GameObject& o = w->create_object("Checker");
  o.transform().set_position({0, 10, 0});
  o.add_component<fr::CharacterController>();
  auto& c = o.add_component<GroundChecker>();
  c.castingMask = w->mask({"Default"});
  c.groundSlopeAngle = 7;
  w.step(30);
  EXPECT_EQ(c.groundSlopeAngle, 7);
}

TEST(GroundChecker, GroundedMoverMeasuresEveryPhysicsStep) {
  fr::test::TestWorld w;
  test::register_types();
  add_box(*w, "Slope", {0, -0.5f, 0}, {10, 1, 10}, {0, 0, 10});
  fr::GameObject& o = w->create_object("Checker");
  // The capsule (height 2) is centred on the object, so its bottom is 1 below the position.
  o.transform().set_position({0, 1.3f, 0});
  auto& mover = o.add_component<fr::CharacterController>();
  auto& c = o.add_component<GroundChecker>();
  c.castingMask = w->mask({"Default"});
  for (int i = 0; i < 30; ++i) {
    // The grounded state comes from the mover's own moves, so it is pressed down before each step.
    // It starts 0.3 above the surface and reaches it after about three moves of 0.1.
    mover.move({0, -0.1f, 0});
    w.step();
  }
  ASSERT_TRUE(mover.grounded());
  EXPECT_NEAR(c.groundSlopeAngle, 10, 0.5f);
}

}  // namespace
}  // namespace game

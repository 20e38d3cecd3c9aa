/*
 * Drops, pushes, parents and releases rigid bodies in a small simulated world, then checks where
 * they end up and what they reported. Each test builds its own PhysicsWorld, so no contacts carry
 * over from one to another. ContactLog components are attached before stepping, and their counters
 * and stored collisions are read afterwards. Sixty steps make one second, which the expected
 * distances and speeds rely on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

namespace fr {
namespace {

using test::ContactLog;
using test::PhysicsWorld;

TEST(RigidBodies, ADroppedBoxComesToRestOnTheFloor) {
  PhysicsWorld w;
  w.floor();
  Rigidbody& rb = w.body("Crate", Vec3(0, 3, 0));
  w.step(60 * 3);
  Vec3 p = rb.transform().position();
  // The position is the crate's centre, so at rest it sits half its height above the floor.
  EXPECT_NEAR(p.y, 0.5f, 0.02f);
  EXPECT_NEAR(p.x, 0, 0.01f);
  EXPECT_NEAR(p.z, 0, 0.01f);
  EXPECT_LT(length(rb.velocity()), 0.05f);
  EXPECT_LT(angle(rb.transform().rotation(), kIdentity), 1);
  // Resting there, it stays.
  w.step(60);
  EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.02f);
}

TEST(RigidBodies, ACollisionCarriesTheRelativeSpeedOfTheImpact) {
  PhysicsWorld w;
  GameObject& floor = w.floor();
  auto& floor_log = floor.add_component<ContactLog>();
  Rigidbody& rb = w.body("Crate", Vec3(0, 1.25f + 0.5f, 0));  // its bottom 1.25 m up
  auto& log = rb.object().add_component<ContactLog>();
  w.step(60 * 2);
  ASSERT_EQ(log.collisions, 1);
  ASSERT_EQ(floor_log.collisions, 1);
  const Collision& c = log.hits.front();
  float expected = std::sqrt(2 * 9.81f * 1.25f);  // 4.95 m/s
  // Gravity adds about 0.16 m/s per step, so the speed at the step of impact can differ from the
  // exact formula by that order.
  EXPECT_NEAR(length(c.relative_velocity), expected, 0.3f);
  EXPECT_GT(c.relative_velocity.y, 0);  // the floor comes up at the crate
  EXPECT_EQ(c.object()->name(), "Floor");
  EXPECT_EQ(c.this_collider, rb.object().get_component<Collider>());
  ASSERT_GT(c.contact_count, 0);
  EXPECT_NEAR(c.contacts[0].normal.y, 1, 0.01f);
  EXPECT_NEAR(c.contacts[0].point.y, 0, 0.05f);
  const Collision& seen_by_floor = floor_log.hits.front();
  EXPECT_EQ(seen_by_floor.object()->name(), "Crate");
  // Both sides get their own record of the one impact; only the magnitudes are compared, as the
  // direction depends on who is looking.
  EXPECT_NEAR(length(seen_by_floor.relative_velocity), length(c.relative_velocity), 1e-4f);
  EXPECT_EQ(seen_by_floor.rigidbody(), &rb);
}

TEST(RigidBodies, AVelocityChangeIsInstantAndIgnoresMass) {
  // An impulse divided by mass would give the 50 kg can only 0.03 m/s, so the spread of masses
  // tells the two apart.
  for (float mass : {0.1f, 1.0f, 50.0f}) {
    SCOPED_TRACE(mass);
    PhysicsWorld w;
    Rigidbody& rb = w.body("Can", Vec3(0), Vec3(0.2f), mass);
    rb.set_use_gravity(false);
    rb.add_velocity_change(Vec3(1.5f, 0, 0));
    // Read before any step, since the change must show at once.
    EXPECT_NEAR(rb.velocity().x, 1.5f, 1e-5f);
    w.step(60);
    EXPECT_NEAR(rb.transform().position().x, 1.5f, 0.05f);
    EXPECT_NEAR(rb.transform().position().y, 0, 1e-4f);
  }
}

TEST(RigidBodies, AKinematicBodyFollowsItsTransformUntilReleased) {
  PhysicsWorld w;
  w.floor();
  GameObject& hand = w.world.create_object("Hand");
  hand.transform().set_position(Vec3(0, 2, 0));
  Rigidbody& can = w.body("Can", Vec3(0, 2, 0), Vec3(0.2f));
  can.set_kinematic(true);
  can.transform().set_parent(&hand.transform());
  w.step(30);
  // Hand and can both started at y = 2, so this also shows that parenting kept the world position:
  // taken as a local one it would give 4.
  EXPECT_NEAR(can.transform().position().y, 2, 1e-5f);
  hand.transform().set_position(Vec3(1, 2, 0));
  RaycastHit hit;
  // No step runs between moving the hand and this ray, so the query itself must see the new pose
  // of the child.
  ASSERT_TRUE(w.physics().raycast(Vec3(1, 5, 0), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.object()->name(), "Can");
  // Let go: detached and simulated, with a push to the side.
  can.transform().set_parent(nullptr);
  can.set_kinematic(false);
  can.add_velocity_change(Vec3(1.5f, 0, 0));
  w.step(120);
  EXPECT_NEAR(can.transform().position().y, 0.1f, 0.02f);
  // The fall of 1.9 m takes about 0.62 s, in which 1.5 m/s carries the can some 0.93 m from x = 1.
  EXPECT_GT(can.transform().position().x, 1.5f);
}

TEST(RigidBodies, ABodyPassingThroughATriggerEntersStaysAndExits) {
  PhysicsWorld w;
  GameObject& volume = w.trigger_box("Volume", Vec3(0, 0, 0), Vec3(4, 1, 4));
  auto& log = volume.add_component<ContactLog>();
  Rigidbody& rb = w.body("Stone", Vec3(0, 3, 0), Vec3(0.5f));
  auto& stone_log = rb.object().add_component<ContactLog>();
  // There is no floor here, so the stone falls right through the volume and far below it.
  w.step(120);
  EXPECT_EQ(log.enters, 1);
  EXPECT_EQ(log.exits, 1);
  EXPECT_GT(log.stays, 0);
  EXPECT_EQ(stone_log.enters, 1);
  EXPECT_EQ(stone_log.exits, 1);
  EXPECT_EQ(log.collisions, 0);
  EXPECT_LT(rb.transform().position().y, -2);  // a trigger does not hold anything up
}

TEST(RigidBodies, ChildCollidersMoveWithTheirBodyAndReportToIt) {
  PhysicsWorld w;
  w.floor();
  GameObject& cart = w.object("Cart", Vec3(0, 2, 0));
  auto& rb = cart.add_component<Rigidbody>();
  auto& log = cart.add_component<ContactLog>();
  GameObject& wheel = w.world.create_object("Wheel", &cart.transform());
  wheel.transform().set_local_position(Vec3(0, -0.5f, 0));
  wheel.add_component<SphereCollider>().set_radius(0.25f);
  w.step(120);
  // The wheel hangs 0.5 below the cart and has a radius of 0.25, which puts the resting cart at
  // 0.75.
  EXPECT_NEAR(rb.transform().position().y, 0.75f, 0.02f);
  EXPECT_EQ(log.collisions, 1);
  // The log sits on the cart, yet the collision names the child's collider that was actually
  // touched.
  EXPECT_EQ(log.hits.front().this_collider, wheel.get_component<Collider>());
}

}  // namespace
}  // namespace fr

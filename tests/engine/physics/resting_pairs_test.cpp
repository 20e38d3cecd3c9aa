// Trigger pairs that stand still keep the contact points of their last test: the events and the
// points themselves must be the ones Bullet gives when it tests every pair each step.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/physics_service.h"
#include "tests/engine/physics/physics_fixture.h"

namespace fr {
namespace {

using test::ContactLog;
using test::PhysicsWorld;

// Every contact point of every pair after a step, as bits (a point's age left out).
std::vector<uint32_t> points(PhysicsService& s) {
  std::vector<uint32_t> out;
  btDispatcher& d = *s.bullet_world().getDispatcher();
  for (int i = 0; i < d.getNumManifolds(); ++i) {
    const btPersistentManifold& m = *d.getManifoldByIndexInternal(i);
    out.push_back(static_cast<uint32_t>(m.getNumContacts()));
    for (int j = 0; j < m.getNumContacts(); ++j) {
      const btManifoldPoint& p = m.getContactPoint(j);
      out.push_back(std::bit_cast<uint32_t>(p.getDistance()));
      for (int k = 0; k < 3; ++k) {
        out.push_back(std::bit_cast<uint32_t>(p.getPositionWorldOnA()[k]));
        out.push_back(std::bit_cast<uint32_t>(p.m_normalWorldOnB[k]));
      }
    }
  }
  return out;
}

struct StepLog {
  std::vector<std::string> events;  // what the zone heard, with the step it heard it at
  std::vector<std::vector<uint32_t>> points;
  uint64_t recalled = 0;
};

// A character stands in a trigger box and at its very edge, steps out by a millimetre and back,
// then stands still while the box is moved away and back and shrunk around it. A ball trigger
// at its head makes a second pair (Bullet's capsule-and-sphere test) while it stands in the middle.
StepLog stand_in_zone(bool remember) {
  PhysicsWorld w;
  auto& s = static_cast<PhysicsService&>(w.physics());
  s.resting_pairs().set_enabled(remember);
  GameObject& zone = w.trigger_box("Zone", Vec3(0, 1, 0), Vec3(4, 2, 4));
  auto& heard = zone.add_component<ContactLog>();
  GameObject& bell = w.object("Bell", Vec3(0, 2.5f, 0));
  bell.add_component<SphereCollider>().set_radius(0.5f);
  bell.get_component<SphereCollider>()->set_trigger(true);
  CharacterController& mover = w.mover(Vec3(0), 0.5f, 2);
  Transform& body = mover.transform();
  // The capsule's side reaches x + 0.5; the box's near face is at x = -2.
  const std::vector<std::pair<int, std::function<void()>>> script = {
      {0, [&] { body.set_position(Vec3(0, 0.1f, 0)); }},
      {20, [&] { body.set_position(Vec3(-2.499f, 0.1f, 0)); }},
      {30, [&] { body.set_position(Vec3(-2.501f, 0.1f, 0)); }},
      {40, [&] { body.set_position(Vec3(-1, 0.1f, 0)); }},
      {50, [&] { zone.transform().set_position(Vec3(5, 1, 0)); }},
      {60, [&] { zone.transform().set_position(Vec3(0, 1, 0)); }},
      {70, [&] { zone.transform().set_local_scale(Vec3(0.2f, 1, 1)); }},
      {80, [&] { zone.transform().set_local_scale(Vec3(1)); }},
  };
  StepLog run;
  size_t next = 0;
  for (int step = 0; step < 100; ++step) {
    if (next < script.size() && script[next].first == step) script[next++].second();
    heard.log.clear();
    w.physics_step();
    for (const std::string& e : heard.log)
      run.events.push_back(std::to_string(step) + " " + e);
    run.points.push_back(points(s));
  }
  run.recalled = s.resting_pairs().recalled();
  return run;
}

TEST(RestingPairs, AStillTriggerPairKeepsTheEventsAndPointsOfTestingEveryStep) {
  StepLog tested = stand_in_zone(false);
  StepLog remembered = stand_in_zone(true);
  EXPECT_EQ(tested.recalled, 0u);
  EXPECT_GT(remembered.recalled, 50u);
  const std::vector<std::string> expected = {"0 enter Mover", "30 exit Mover",  "40 enter Mover",
                                             "50 exit Mover", "60 enter Mover", "70 exit Mover",
                                             "80 enter Mover"};
  EXPECT_EQ(tested.events, expected);
  EXPECT_EQ(remembered.events, tested.events);
  ASSERT_EQ(remembered.points.size(), tested.points.size());
  for (size_t step = 0; step < tested.points.size(); ++step) {
    EXPECT_EQ(remembered.points[step], tested.points[step]) << "step " << step;
  }
}

}  // namespace
}  // namespace fr

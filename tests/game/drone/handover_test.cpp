// Handing control from the player to the drone and back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/physics.h"
#include "tests/game/drone/handover_world.h"

namespace game::test {
namespace {

using fr::test::kDt;

// A wall across the launch path, just in front of the player at the origin unless placed
// farther along z.
fr::GameObject& Wall(HandoverWorld& h, float z = 0.75f) {
  fr::GameObject& wall = h.w->create_object("Wall");
  wall.transform().set_position({0.5f, 1.5f, z});
  wall.add_component<fr::BoxCollider>().set_size({3, 3, 0.3f});
  return wall;
}

TEST(DroneHandover, TheSituationsOfLaunchFlightAndParkingFollowInOrder) {
  HandoverWorld h;
  h.w.run_for(0.5f);
  const Situation onFoot{true, false, false, false, false, false};
  EXPECT_EQ(h.situation(), onFoot);
  EXPECT_TRUE(h.playersIgnoreDrone()) << "from the start, on foot";

  h.w.press("Drone");
  std::vector<Situation> seen{h.situation()};
  bool inHand = false;
  while (!h.control->isActive && h.w->time().time < 10) {
    h.w.step();
    if (!(h.situation() == seen.back())) seen.push_back(h.situation());
    if (h.drone->active_self() && !h.pc->dronePos) {
      inHand = inHand || h.drone->transform().parent() == &h.control->droneHand->transform();
    }
  }
  const std::vector<Situation> expected{
      onFoot,
      {false, false, false, false, false, false},  // the launch animation
      {false, false, false, false, true, false},   // take: in the hand
      {false, true, false, true, true, false},     // throw: flying to its start point
      {false, true, false, true, true, true},      // the laptop
      {false, false, true, true, true, true},      // control on
  };
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(inHand);
  EXPECT_EQ(h.drone->transform().parent(), nullptr) << "thrown, the drone flies on its own";
  EXPECT_FALSE(h.playersIgnoreDrone()) << "flown, the drone bumps into the player";

  // Fly it well away, end: it is parked where it was left.
  h.stick(0, 1);
  h.w.run_for(2.5f);
  h.stick(0, 0);
  h.w.step();
  const fr::Vec3 left = h.drone->transform().position();
  ASSERT_GT(h.pc->distDr, h.pc->minDistToCallBack);
  ASSERT_TRUE(h.end());
  EXPECT_EQ(h.situation(), (Situation{true, false, false, false, true, false}));
  EXPECT_LT(fr::distance(h.drone->transform().position(), left), 1e-3f);
  EXPECT_TRUE(h.playersIgnoreDrone());
  EXPECT_FALSE(h.hud->DroneCallBack->active_self());
}

// Ending with the drone exactly at the call-back distance recalls it; a hair farther parks it.
TEST(DroneHandover, EndingAtTheCallBackDistanceRecallsAndFartherParks) {
  for (bool farther : {false, true}) {
    HandoverWorld h;
    h.w.run_for(0.5f);
    ASSERT_TRUE(h.launch());
    h.w.run_for(0.5f);
    const float distance = h.pc->distDr;
    h.pc->minDistToCallBack = farther ? std::nextafter(distance, 0.0f) : distance;
    ASSERT_TRUE(h.end());
    EXPECT_EQ(h.pc->distDr, distance) << "the hovering drone kept its distance";
    EXPECT_EQ(h.drone->active_self(), farther) << farther;
    EXPECT_EQ(h.hud->DroneCallBack->active_self(), !farther) << farther;
    if (farther) continue;
    h.w.run_for(2.9f);
    EXPECT_TRUE(h.hud->DroneCallBack->active_self()) << "shown for 3 s";
    h.w.run_for(0.2f);
    EXPECT_FALSE(h.hud->DroneCallBack->active_self());
  }
}

TEST(DroneHandover, ABlockedLaunchPathShowsItsNoticeForTwoSecondsAndKeepsControl) {
  HandoverWorld h;
  Wall(h);
  h.w.run_for(0.5f);
  h.w.press("Drone");
  h.w.step();
  EXPECT_TRUE(h.hud->DroneError->active_self());
  h.w.run_for(1.9f);
  EXPECT_TRUE(h.hud->DroneError->active_self());
  EXPECT_TRUE(h.pc->controlable);
  EXPECT_TRUE(h.layer2("Null"));
  EXPECT_FALSE(h.drone->active_self());
  h.w.run_for(0.2f);
  EXPECT_FALSE(h.hud->DroneError->active_self());
}

// The launch path is checked from the player's feet towards the start point, as far as the
// start point and no farther.
TEST(DroneHandover, TheLaunchPathIsCheckedAsFarAsTheStartPoint) {
  struct Case {
    const char* what;
    float wallZ;
    bool blocked;
  };
  const Case cases[] = {
      {"a wall the path meets just before the start point", 1.05f, true},
      {"a wall just beyond the start point", 1.75f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandoverWorld h;
    Wall(h, c.wallZ);
    h.w.run_for(0.5f);
    h.w.press("Drone");
    h.w.step(2);
    EXPECT_EQ(h.hud->DroneError->active_self(), c.blocked);
    EXPECT_EQ(h.pc->controlable, c.blocked);
    EXPECT_EQ(h.layer2("StartDrone"), !c.blocked);
  }
}

// A launch-blocked notice still showing when the drone takes over is put away at once.
TEST(DroneHandover, ControlPassingToTheDroneHidesTheLaunchBlockedNotice) {
  HandoverWorld h;
  h.w.run_for(0.5f);
  h.pc->start_routine(h.hud->notify(1, 30));
  h.w.press("Drone");
  ASSERT_TRUE(h.run_until([&] { return h.pc->laptop->active_self(); }));
  EXPECT_TRUE(h.hud->DroneError->active_self()) << "the notice's own time is not over";
  ASSERT_TRUE(h.run_until([&] { return h.control->isActive; }));
  EXPECT_FALSE(h.hud->DroneError->active_self());
}

TEST(DroneHandover, AfterParkingTheNextPressSitsDownButStillChecksTheLaunchPath) {
  HandoverWorld h;
  h.w.run_for(0.5f);
  ASSERT_TRUE(h.launch());
  h.stick(0, 1);
  h.w.run_for(2.5f);
  h.stick(0, 0);
  ASSERT_TRUE(h.end());
  h.w.run_for(1.5f);  // stands up
  ASSERT_TRUE(h.drone->active_self()) << "parked";
  const fr::Vec3 parked = h.drone->transform().position();

  fr::GameObject& wall = Wall(h);
  h.w.press("Drone");
  h.w.step(2);
  EXPECT_TRUE(h.hud->DroneError->active_self());
  EXPECT_TRUE(h.pc->controlable);
  EXPECT_TRUE(h.layer2("Null"));
  h.w->destroy(wall);
  h.w.run_for(2.5f);

  h.w.press("Drone");
  h.w.step(2);
  EXPECT_TRUE(h.layer2("Start_Sit"));
  EXPECT_FALSE(h.layer2("StartDrone"));
  bool taken = false;
  ASSERT_TRUE(h.run_until([&] {
    taken = taken || h.drone->transform().parent() != nullptr || h.pc->dronePos;
    return h.control->isActive;
  }));
  EXPECT_FALSE(taken) << "the drone stays where it was parked";
  EXPECT_LT(fr::distance(h.drone->transform().position(), parked), 1e-3f);
  EXPECT_TRUE(h.pc->laptop->active_self());
}

// The button does nothing in the air, while layer 2 plays something not tagged "Null" (the
// launch, or standing up after an end), or while the player is held for another reason with no
// drone in flight.
TEST(DroneHandover, TheButtonIsIgnoredInTheAirDuringTheLaunchAndWhileHeldOtherwise) {
  {
    HandoverWorld h({0, 6, 0});
    h.w.run_for(0.1f);
    h.w.press("Drone");
    h.w.step(3);
    EXPECT_TRUE(h.pc->controlable) << "in the air";
    EXPECT_TRUE(h.layer2("Null"));
  }
  {
    HandoverWorld h;
    h.w.run_for(0.5f);
    h.w.press("Drone");
    h.w.run_for(0.3f);
    ASSERT_TRUE(h.layer2("StartDrone"));
    h.w.press("Drone");
    h.w.step(3);
    EXPECT_FALSE(h.layer2("EndDrone")) << "during the launch";
    EXPECT_TRUE(h.run_until([&] { return h.control->isActive; }));
  }
  {
    // Standing up after an end: control is back, but layer 2 still plays the end.
    HandoverWorld h;
    h.w.run_for(0.5f);
    ASSERT_TRUE(h.launch());
    h.w.run_for(0.5f);  // sat down at the laptop
    ASSERT_TRUE(h.end());
    ASSERT_TRUE(h.anim->current_state(2).is_name("EndDrone"));
    h.w.press("Drone");
    h.w.step(3);
    EXPECT_TRUE(h.pc->controlable) << "while standing up";
    EXPECT_FALSE(h.layer2("StartDrone"));
    EXPECT_TRUE(h.run_until([&] { return h.layer2("Null"); }));
    EXPECT_FALSE(h.drone->active_self()) << "recalled, and not taken out again";
  }
  {
    HandoverWorld h;
    h.w.run_for(0.5f);
    h.pc->controlable = false;  // an intro or a takedown holds the player
    h.w.press("Drone");
    h.w.run_for(2);
    EXPECT_FALSE(h.layer2("EndDrone")) << "no drone is flown: nothing to end";
    EXPECT_FALSE(h.pc->controlable) << "control is not handed back";
    EXPECT_FALSE(h.hud->DroneCallBack->active_self());
  }
}

TEST(DroneHandover, ThePlacementFlightFollowsThePlayersCurrentPlaceAndHeading) {
  HandoverWorld h;
  h.w.run_for(0.5f);
  h.w.press("Drone");
  ASSERT_TRUE(h.run_until([&] { return h.pc->dronePos; }));
  // Move and turn the player while the drone is on its way.
  h.player->transform().set_pose({3, 0, 2}, fr::euler(0, 90, 0));
  h.w.run_for(0.8f);
  ASSERT_TRUE(h.pc->dronePos);
  const fr::Transform& p = h.player->transform();
  const fr::Vec3 s = h.pc->droneStartPos;
  const fr::Vec3 target = p.position() + p.right() * s.x + p.forward() * s.z + fr::vec3::up * s.y;
  EXPECT_LT(fr::distance(h.drone->transform().position(), target), 0.05f);
  EXPECT_NEAR(h.drone->transform().euler_angles().y, p.euler_angles().y, 2);
}

}  // namespace
}  // namespace game::test

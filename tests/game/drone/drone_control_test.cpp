/*
 * Flies the drone with scripted axes and buttons and checks the resulting position, heading, model
 * tilt, height reading, ground smoke and rotor pitch. A DroneWorld holds a fresh world per case: a
 * test sets its input, steps the world, then reads the drone's transform or the fields of its
 * DroneControl. Input has to be set before the step that should see it, and it stays held until it
 * is set again. Two pieces of state shape the results: isActive decides whether the drone is
 * flown, while the blend "smooth" follows the input either way and scales the speed.
 */
#include "game/drone/drone_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/game_types.h"
#include "platform/render.h"
#include "platform/sound.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using fr::test::field;
using fr::test::kDt;

// The game's drone template, flown over a ground plate that ends at z = 20 (beyond it there is
// nothing below), under a camera that looks along +Z.
struct DroneWorld {
  // The raw pointers below refer to objects of this world, so they must not be used after it is
  // gone.
  fr::test::TestWorld w;
  fr::GameObject* drone = nullptr;
  DroneControl* control = nullptr;
  fr::GameObject* camera = nullptr;

  // The plate is centred at y = -0.5 and 1 high, so its top is y = 0 and the start's y is also the
  // height above ground. Its 40 units of depth around z = 0 put the edge at z = 20.
  explicit DroneWorld(fr::Vec3 start = {0, 3, 0}) {
    fr::register_game_types();
    w.load(R"({"objects": [
      {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
       "components": [{"type": "BoxCollider"}]},
      {"name": "Cam", "tag": "MainCamera", "position": [0, 5, -8]},
      {"template": "templates/drone.json", "position": )" +
           fr::test::json_vec3(start) + R"(}
    ]})");
    // The template keeps the drone stowed; these flights start with it shown.
    drone = w->find_path("Drone");
    drone->set_active(true);
    control = drone->get_component<DroneControl>();
    camera = w->find("Cam");
    // Showing the object is not enough: without this flag the drone ignores the stick for
    // movement.
    control->isActive = true;
  }

  fr::Vec3 position() const { return drone->transform().position(); }
  float yaw() const { return drone->transform().euler_angles().y; }
  // Sets both axes together, so stick(0, 0) is what lets go; a push otherwise lasts through every
  // later step.
  void stick(float x, float y) {
    w->input().set_virtual_axis("Horizontal", x);
    w->input().set_virtual_axis("Vertical", y);
  }
  void hold(const std::string& button, bool held) { w->input().set_virtual_button(button, held); }
  void camera_yaw(float yaw) { camera->transform().set_euler_angles({0, yaw, 0}); }
  float smooth() { return field<float>(*control, "smooth"); }
};

TEST(DroneFlight, BothAltitudeButtonsDescendAndUpAloneClimbs) {
  struct Case {
    bool up, down;
    int direction;
  };
  for (const Case c : {Case{true, true, -1}, Case{false, true, -1}, Case{true, false, 1}}) {
    DroneWorld d({0, 5, 0});
    d.hold("Drone-Up", c.up);
    d.hold("Drone-Down", c.down);
    d.w.run_for(1);
    const float climbed = d.position().y - 5;
    // The sign folds both directions into one check: sinking from 5 to 4 gives -1 * -1 = 1, which
    // passes, while climbing to 6 with direction -1 gives -1 and fails.
    EXPECT_GT(climbed * static_cast<float>(c.direction), 0.5f) << c.up << c.down;
  }
}

// Each input flies the drone along its own axis at its speed (the stick at speed x, the altitude
// buttons at speed y), and the model tilts into the stick's push.
TEST(DroneFlight, EachInputFliesAlongItsAxisAtItsSpeedAndTiltsTheModelIntoIt) {
  struct Case {
    const char* what;
    float h, v;
    bool up, down;
    fr::Vec3 along;     // the drone's right, world up and the drone's forward, per unit of input
    float pitch, roll;  // the model's tilt, in units of rotationStrength
  };
  const Case cases[] = {
      {"forward", 0, 1, false, false, {0, 0, 1}, 1, 0},
      {"back", 0, -1, false, false, {0, 0, -1}, -1, 0},
      {"right", 1, 0, false, false, {1, 0, 0}, 0, -1},
      {"left", -1, 0, false, false, {-1, 0, 0}, 0, 1},
      {"up", 0, 0, true, false, {0, 1, 0}, 0, 0},
      {"down", 0, 0, false, true, {0, -1, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DroneWorld d({0, 5, 0});
    // Turned with the camera, so that its right and forward are not the world's axes.
    d.drone->transform().set_euler_angles({0, 30, 0});
    // With the camera at the same yaw, steering has nothing to turn, so the axes read below stay
    // valid during the measured step.
    d.camera_yaw(30);
    // Parked, the drone builds up its blend without leaving its place, so a single step can then
    // be measured near full speed.
    d.control->isActive = false;
    d.stick(c.h, c.v);
    d.hold("Drone-Up", c.up);
    d.hold("Drone-Down", c.down);
    d.w.run_for(2);  // the blend follows the input while the drone waits
    const fr::Transform& t = d.drone->transform();
    const fr::Vec3 right = t.right(), forward = t.forward(), from = d.position();
    d.control->isActive = true;
    d.w.step();
    const fr::Vec2 speed = d.control->speed;
    // The blend is read after the step, so it is the value that step left behind. For "forward"
    // the sum reduces to forward * speed.x * smooth * kDt; for "up" it uses speed.y instead.
    const fr::Vec3 expected = (right * c.along.x * speed.x + fr::vec3::up * c.along.y * speed.y +
                               forward * c.along.z * speed.x) *
                              d.smooth() * kDt;
    EXPECT_LT(fr::distance(d.position() - from, expected), 1e-3f)
        << "moved by " << (d.position() - from).x << ", " << (d.position() - from).y << ", "
        << (d.position() - from).z;
    d.w.run_for(2);
    const fr::Vec3 tilt = d.drone->transform().child(0)->local_euler_angles();
    const float strength = d.control->rotationStrength;
    // Compares by angle difference because Euler angles wrap: 350 and -10 are the same tilt and
    // differ by 0.
    EXPECT_NEAR(fr::delta_angle(tilt.x, c.pitch * strength), 0, 0.5f);
    EXPECT_NEAR(fr::delta_angle(tilt.z, c.roll * strength), 0, 0.5f);
  }
}

TEST(DroneFlight, LettingGoStopsAtOnceAndTheHeadingStopsFollowingTheCamera) {
  DroneWorld d;
  d.camera_yaw(30);
  d.stick(0, 1);
  d.w.run_for(1.5f);
  EXPECT_NEAR(d.yaw(), 30, 1) << "steering turns the drone to the camera's heading";
  d.stick(0, 0);
  d.w.step();
  // Taken one step after release, while the blend has not yet died away; any leftover drift would
  // show in the following second.
  const fr::Vec3 stopped = d.position();
  d.camera_yaw(120);
  d.w.run_for(1);
  EXPECT_LT(fr::distance(d.position(), stopped), 1e-4f);
  EXPECT_NEAR(d.yaw(), 30, 1) << "hovering, the drone does not turn with the camera";
  // The first push turns it towards the camera.
  d.stick(1, 0);
  // Longer than the first turn, since the heading now has 90 degrees to cover, from 30 to 120,
  // instead of 30.
  d.w.run_for(3);
  EXPECT_NEAR(d.yaw(), 120, 1);
}

TEST(DroneFlight, ANewPushAfterAPauseStartsSlowly) {
  DroneWorld d;
  d.stick(0, 1);
  d.w.run_for(2);
  fr::Vec3 before = d.position();
  d.w.step();
  const float cruising = fr::distance(d.position(), before);
  d.stick(0, 0);
  // The pause lets the blend decay to almost nothing; a shorter one would leave part of the old
  // speed for the next push.
  d.w.run_for(2);
  EXPECT_LT(d.smooth(), 0.01f);
  before = d.position();
  d.stick(0, 1);
  d.w.step();
  const float first = fr::distance(d.position(), before);
  // Slow but not zero: the blend already rises in the step that first sees the push.
  EXPECT_GT(first, 0);
  EXPECT_LT(first, cruising * 0.1f);
}

TEST(DroneFlight, TheBlendFollowsTheSharedStickEvenWhileNotFlown) {
  DroneWorld d;
  d.control->isActive = false;
  d.stick(0, 1);
  d.w.run_for(2);
  EXPECT_GT(d.smooth(), 0.99f);
  const fr::Vec3 parked = d.position();
  EXPECT_NEAR(parked.x, 0, 1e-4f);
  EXPECT_NEAR(parked.z, 0, 1e-4f);
  d.control->isActive = true;
  d.w.step();
  // Full speed in the first frame flown: speed x times the frame.
  EXPECT_NEAR(d.position().z - parked.z, d.control->speed.x * kDt, 0.01f);
}

// A push seen in one step sets the tilt that the next step starts easing towards, so the pivot is
// still level after the first step and pitched after the second.
TEST(DroneFlight, TheTiltEasesTowardsWhatThePreviousFrameAsked) {
  DroneWorld d;
  d.w.step();
  const fr::Transform& pivot = *d.drone->transform().child(0);
  d.stick(0, 1);
  d.w.step();
  EXPECT_LT(fr::angle(pivot.local_rotation(), fr::kIdentity), 1e-3f) << "first frame: level";
  d.w.step();
  EXPECT_GT(pivot.local_euler_angles().x, 0.5f) << "then it pitches forward";
  d.w.run_for(2);
  EXPECT_NEAR(pivot.local_euler_angles().x, d.control->rotationStrength, 0.5f);
  // The stick is still pushed forward here, so the levelling comes from the drone no longer being
  // flown, not from released input.
  d.control->isActive = false;
  d.w.run_for(2);
  EXPECT_LT(fr::angle(pivot.local_rotation(), fr::kIdentity), 0.5f) << "idle, it levels";
}

TEST(DroneFlight, TheHeightCapClampsExactlyAndDescendingIsFree) {
  DroneWorld d;
  d.control->maxHeight = 6;
  d.hold("Drone-Up", true);
  d.w.run_for(3);
  // Compared exactly, because the height is clamped to the cap rather than easing towards it; the
  // next step, with the button still held, must not creep past it either.
  EXPECT_EQ(d.position().y, 6);
  d.w.step();
  EXPECT_EQ(d.position().y, 6);
  d.hold("Drone-Up", false);
  d.hold("Drone-Down", true);
  d.w.run_for(0.5f);
  EXPECT_LT(d.position().y, 5.5f);
}

TEST(DroneFlight, OverAHoleTheHeightReadsFiveHundredAndTheSmokeStops) {
  DroneWorld d({0, 0.8f, 17});
  d.w.step();
  fr::ParticleSystem* smoke = d.control->groundSmoke.get();
  ASSERT_NE(smoke, nullptr);
  EXPECT_NEAR(d.control->currentHeight, 0.8f, 0.01f);
  EXPECT_TRUE(smoke->is_emitting()) << "low over the ground";
  EXPECT_NEAR(smoke->transform().position().y, 0, 1e-3f) << "on the ground below";
  d.stick(0, 1);
  d.w.run_for(2);
  // Guards the checks below: short of the edge at z = 20 there would still be ground under the
  // drone and the reading of 500 would not apply.
  ASSERT_GT(d.position().z, 21);
  EXPECT_EQ(d.control->currentHeight, 500);
  EXPECT_FALSE(smoke->is_emitting());
}

TEST(DroneFlight, TheRotorPitchStaysWithinItsLimits) {
  DroneWorld d;
  fr::AudioSource* rotor = d.control->droneLoop.get();
  const fr::Vec2 limits = d.control->droneSoundPitch;
  // Sets the pitch from outside so that one step has to bring it back to the lower limit.
  rotor->pitch = 0.1f;
  d.w.step();
  EXPECT_EQ(rotor->pitch, limits.x) << "never below the idle pitch";
  d.stick(1, 1);
  d.hold("Drone-Up", true);
  float highest = 0;
  // Checks every step rather than the end, so a brief overshoot while the speed builds up would be
  // caught too.
  for (int i = 0; i < 180; ++i) {
    d.w.step();
    highest = std::max(highest, rotor->pitch);
    EXPECT_GE(rotor->pitch, limits.x);
    EXPECT_LE(rotor->pitch, limits.y);
  }
  EXPECT_EQ(highest, limits.y) << "full speed reaches the upper limit";
  d.stick(0, 0);
  d.hold("Drone-Up", false);
  d.w.run_for(2);
  EXPECT_NEAR(rotor->pitch, limits.x, 1e-4f) << "hovering, back at idle";
}

}  // namespace
}  // namespace game

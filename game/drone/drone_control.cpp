/*
 * Turns stick and altitude-button input into drone motion once a frame. The root object carries
 * heading and movement while its first child carries the tilt, so leaning does not bend the flight
 * direction. Each update steers and moves first, then takes ground distance, smoke and rotor pitch
 * from the new position and velocity, and applies the height cap last. Clearing isActive stops the
 * steering alone: the ground probe, smoke, sound and cap carry on.
 */
#include "game/drone/drone_control.h"

#include "platform/input.h"
#include "platform/render.h"
#include "platform/sound.h"
#include "platform/world.h"

namespace game {

void DroneControl::declare(fr::Fields<DroneControl>& f) {
  f.state("characterControl", &DroneControl::characterControl);
  f.state("rotaionControl", &DroneControl::rotaionControl);
  f.state("cam", &DroneControl::cam);
  f.state("moveDir", &DroneControl::moveDir);
  f.state("rotDir", &DroneControl::rotDir);
  f.state("smooth", &DroneControl::smooth);
  f.state("roty", &DroneControl::roty);
  f.state("pingPong", &DroneControl::pingPong);
  f.field("isActive", &DroneControl::isActive);
  f.field("speed", &DroneControl::speed);
  f.field("rotationDump", &DroneControl::rotationDump);
  f.field("rotationStrength", &DroneControl::rotationStrength);
  f.field("groundLayer", &DroneControl::groundLayer);
  f.field("currentHeight", &DroneControl::currentHeight);
  f.field("droneHand", &DroneControl::droneHand);
  f.field("maxHeight", &DroneControl::maxHeight);
  f.field("offset", &DroneControl::offset);
  f.field("groundSmokeDistance", &DroneControl::groundSmokeDistance);
  f.field("groundSmoke", &DroneControl::groundSmoke);
  f.field("droneLoop", &DroneControl::droneLoop);
  f.field("droneSoundPitch", &DroneControl::droneSoundPitch);
  f.method("IdleAnim", &DroneControl::IdleAnim);
}

// Numbers that would fly the drone off to infinity (or never let it rise) are refused at load.
std::string DroneControl::validate() const {
  // A negative bobbing period would move the drone aside every frame instead of rocking it.
  if (!(offset.x >= 0)) return "offset: its x (the bobbing period) must not be negative";
  return fr::first_problem(
      {fr::range_problem("speed", speed, 0, 100),
       fr::range_problem("rotationDump", rotationDump, 0, 1000),
       fr::range_problem("rotationStrength", rotationStrength, -90, 90),
       fr::range_problem("maxHeight", maxHeight, -1000, 10000),
       fr::range_problem("offset", offset, -100, 100),
       fr::range_problem("groundSmokeDistance", groundSmokeDistance, 0, 1000)});
}

// The lookups happen once; a missing controller, child or camera leaves its reference empty, and
// update() skips the part that needs it.
void DroneControl::start() {
  characterControl.reset(get_component<fr::CharacterController>());
  const fr::Transform& t = transform();
  rotaionControl.reset(t.child_count() > 0 ? &t.child(0)->object() : nullptr);
  cam.reset(world().main_camera());
}

void DroneControl::update() {
  fr::World& w = world();
  const float dt = w.time().delta_time;
  const fr::Input& input = w.input();
  fr::Transform& t = transform();

  float h = input.axis_raw("Horizontal");
  float v = input.axis_raw("Vertical");
  // Down wins when both buttons are held.
  float u = input.button("Drone-Down") ? -1.0f : input.button("Drone-Up") ? 1.0f : 0.0f;
  const float inputLength = fr::length(fr::Vec3(h, v, u));

  // The tilt eases towards what the previous frame asked for.
  if (rotaionControl) {
    fr::Transform& pivot = rotaionControl->transform();
    pivot.set_local_rotation(fr::qlerp(pivot.local_rotation(), fr::euler(rotDir), dt * 7));
  }
  if (cam) roty = cam->transform().euler_angles().y;

  if (isActive) {
    // With rotationStrength at 20, full forward asks for 20 degrees about x and full right for -20
    // about z.
    rotDir.x = v * rotationStrength;
    rotDir.z = -(h * rotationStrength);
    // The heading follows the camera only while the drone is steered, faster the harder.
    t.set_rotation(fr::qlerp(t.rotation(), fr::euler(0, roty, 0), rotationDump * dt * inputLength));
  } else {
    // Levels the tilt over the following frames and makes moveDir zero, so the controller is given
    // no movement.
    rotDir = fr::vec3::zero;
    h = v = u = 0;
  }

  // The shared stick keeps the blend moving even while the drone waits.
  smooth = fr::lerp(smooth, inputLength, dt * 3);
  // Both horizontal axes share speed.x; climbing uses speed.y. moveDir follows the raw input at
  // once, so smooth softens the start of a move, while letting go stops the drone without a glide.
  moveDir = t.forward() * speed.x * v + t.right() * speed.x * h + fr::vec3::up * speed.y * u;
  if (characterControl) characterControl->move(moveDir * smooth * dt);

  fr::RaycastHit hit;
  if (w.physics().raycast(t.position(), fr::vec3::down, &hit, 500, groundLayer)) {
    currentHeight = fr::distance(t.position(), hit.point);
    if (groundSmoke) groundSmoke->transform().set_position(hit.point);
  } else {
    // 500 is the ray's length, so a miss counts as that high; the smoke object stays at the last
    // ground point.
    currentHeight = 500;
  }

  if (groundSmoke) {
    if (currentHeight < groundSmokeDistance) {
      if (!groundSmoke->is_emitting()) groundSmoke->play();
    } else if (groundSmoke->is_emitting()) {
      groundSmoke->stop();
    }
  }

  if (droneLoop) {
    const float moverSpeed = characterControl ? fr::length(characterControl->velocity()) : 0;
    // With droneSoundPitch (1, 2) and a speed of 4 the goal is 3: at 0.02 s a frame the pitch
    // climbs from 1 by 0.1 each time and holds at 2.
    const float pitch =
        fr::move_towards(droneLoop->pitch, droneSoundPitch.x + 0.5f * moverSpeed, dt * 5);
    droneLoop->pitch = fr::clamp(pitch, droneSoundPitch.x, droneSoundPitch.y);
  }

  const fr::Vec3 p = t.position();
  if (p.y > maxHeight) t.set_position({p.x, maxHeight, p.z});
}

void DroneControl::IdleAnim() {
  // With offset.x at 2 the value climbs from 0 to 2 and back in four seconds, so at 3 s it is 1.
  pingPong = fr::ping_pong(static_cast<float>(world().time().time), offset.x);
  transform().translate(transform().right() * pingPong, true);
}

}  // namespace game

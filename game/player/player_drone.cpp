// The drone hand-over as the player sees it: deploying, flying and calling back the drone.
#include "game/camera/player_camera.h"
#include "game/drone/drone_control.h"
#include "game/hud/hud_control.h"
#include "game/player/ground_ditector.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace game {

// The press only starts an animation; the hand-over steps come later through RCControlEvent.
// Flight and distance are handled before the early returns, so both go on in frames without a
// press.
void PlayerController::RCControl() {
  fr::World& w = world();
  const float dt = w.time().delta_time;
  const fr::Transform& t = transform();
  const fr::Vec3 position = t.position();

  // Placement flight: the drone flies to its start point beside the player, wherever the player
  // is now and whichever way it faces.
  if (dronePos && drone) {
    fr::Transform& d = drone->transform();
    // After droneTake the drone may hang on the hand, whose movement would drag it off this path.
    d.set_parent(nullptr);
    const fr::Vec3 target = position + t.forward() * droneStartPos.z + t.right() * droneStartPos.x +
                            fr::vec3::up * droneStartPos.y;
    // At most 5 units per second: with dt 0.02 a step is 0.1. The turn below copies only the
    // player's yaw, so the drone levels out.
    d.set_position(fr::move_towards(d.position(), target, dt * 5));
    d.set_rotation(fr::qlerp(d.rotation(), fr::euler(0, t.euler_angles().y, 0), dt * 6));
  }
  if (drone) distDr = fr::distance(position, drone->transform().position());

  if (!w.input().button_down("Drone") || !anim || !groundD) return;
  // While layer 2 is in a state not tagged Null, the press is dropped, not queued.
  if (!anim->current_state(2).is_tag("Null") || !groundD->isGrounded) return;
  if (controlable) {
    if (!DroneLaunchClear()) {
      if (hud) start_routine(hud->notify(1, 2));
      return;
    }
    // A drone that ControlOff left parked is still active, so the player sits down to it instead
    // of deploying it again.
    const bool out = drone && drone->object().active_self();
    anim->cross_fade(out ? "Start_Sit" : "StartDrone", out ? 0.05f : 0.1f);
    // Taken away at once, not at ControlOn: a second press before isActive is set then starts
    // nothing.
    controlable = false;
  } else if (drone && drone->isActive) {
    // Only a drone being flown can be ended: while the player is held for another reason (an
    // intro, a takedown) the press would hand control back in the middle of that sequence.
    anim->cross_fade("EndDrone", 0.03f);
  }
}

bool PlayerController::DroneLaunchClear() const {
  const fr::Transform& t = transform();
  const fr::Vec3 position = t.position();
  const fr::Vec3 start = position + t.right() * droneStartPos.x + t.forward() * droneStartPos.z +
                         fr::vec3::up * droneStartPos.y;
  const fr::Vec3 launch = start - position;
  const fr::LayerMask obstacles = pinfo ? pinfo->layers : fr::LayerMask{};
  // The ray runs parallel to the launch path, 0.15 above it, and is as long as the offset: (1, 2,
  // 2) gives 3.
  return !world().physics().raycast(position + fr::vec3::up * 0.15f, fr::normalized(launch),
                                    nullptr, fr::length(droneStartPos), obstacles);
}

void PlayerController::RCControlEvent(DroneAnimState::droneState state, float timee) {
  start_routine(RCControlEventCC(state, timee));
}

// The physics call asks whether to ignore the pair, hence the negation. A negative layer index
// leaves the setting as it was.
void PlayerController::DroneCollision(bool collide) {
  fr::World& w = world();
  const int player = w.layer("Player");
  const int droneLayer = w.layer("Drone");
  if (player >= 0 && droneLayer >= 0)
    w.physics().ignore_layer_collision(player, droneLayer, !collide);
}

fr::Routine PlayerController::RCControlEventCC(DroneAnimState::droneState state, float timee) {
  co_await fr::wait_seconds(timee);
  using S = DroneAnimState::droneState;
  switch (state) {
    case S::droneTake:
      if (drone) {
        drone->object().set_active(true);
        fr::Transform& d = drone->transform();
        d.set_parent(drone->droneHand ? &drone->droneHand->transform() : nullptr);
        d.set_local_position(fr::vec3::zero);
        d.set_local_euler_angles(fr::vec3::zero);
      }
      break;
    case S::droneThrow:
      // From now on RCControl flies the drone to its start point, until ControlOn or ControlOff
      // clears the flag.
      dronePos = true;
      if (camControl) camControl->isDrone = true;
      break;
    case S::Laptop:
      if (laptop) laptop->set_active(true);
      break;
    case S::ControlOn:
      DroneCollision(true);
      if (drone) drone->isActive = true;
      controlable = false;
      // Left set, it would make RCControl keep pulling the flown drone back beside the player.
      dronePos = false;
      if (hud && hud->DroneError) hud->DroneError->set_active(false);
      if (camControl) camControl->isDrone = true;
      break;
    case S::ControlOff:
      DroneCollision(false);
      if (drone) drone->isActive = false;
      controlable = true;
      dronePos = false;
      if (camControl) camControl->isDrone = false;
      if (laptop) laptop->set_active(false);
      // With minDistToCallBack 5, a drone at 6 stays active for a later press, while one at
      // exactly 5 is put away.
      if (distDr > minDistToCallBack) break;  // parked where it is
      if (hud) start_routine(hud->notify(0, 3));
      if (drone) drone->object().set_active(false);
      break;
  }
}

}  // namespace game

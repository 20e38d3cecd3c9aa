/*
 * Runs two separate timed motions, one for position and one for rotation. An order stores the
 * present pose as its start, resets its progress and raises its flag; update() then adds each
 * frame's share of the duration and drops the flag once the object is close enough to the target.
 */
#include "game/player/move_object_in_time.h"

#include "platform/world.h"

namespace game {
namespace {

// Progress added this frame. A zero (or negative) duration would divide by zero and, with the
// clock stopped, put NaN into the transform; such an order simply completes.
float progress_step(float dt, float duration) {
  return duration > 0 ? dt / duration : 1.0f;
}

}  // namespace

void MoveObjectInTime::declare(fr::Fields<MoveObjectInTime>& f) {
  f.state("t", &MoveObjectInTime::t);
  f.state("startPosition", &MoveObjectInTime::startPosition);
  f.state("target", &MoveObjectInTime::target);
  f.state("timeToReachTarget", &MoveObjectInTime::timeToReachTarget);
  f.state("move", &MoveObjectInTime::move);
  f.state("rt", &MoveObjectInTime::rt);
  f.state("startRoataion", &MoveObjectInTime::startRoataion);
  f.state("Rtarget", &MoveObjectInTime::Rtarget);
  f.state("timeToRotateTarget", &MoveObjectInTime::timeToRotateTarget);
  f.state("rotate", &MoveObjectInTime::rotate);
}

// Overwrites both ends of the move, so a position order has to come after this call.
void MoveObjectInTime::start() {
  startPosition = transform().position();
  target = startPosition;
}

void MoveObjectInTime::update() {
  fr::Transform& tr = transform();
  const float dt = world().time().delta_time;
  if (move) {
    // With a duration of 2 s and frames of 0.5 s, t grows by 0.25 a frame and reaches 1 on the
    // fourth.
    t += progress_step(dt, timeToReachTarget);
    tr.set_position(fr::lerp(startPosition, target, t));
    // Distance, not t, ends the move; the snap then removes the remainder of under 0.01.
    if (fr::distance(tr.position(), target) < 0.01f) {
      tr.set_position(target);
      move = false;
    }
  }
  if (rotate) {
    rt += progress_step(dt, timeToRotateTarget);
    tr.set_rotation(fr::qlerp(fr::euler(startRoataion), fr::euler(Rtarget), rt));
    // Compares Euler triples, not orientations: a target outside [0, 360) never passes.
    if (fr::length(Rtarget - tr.euler_angles()) < 0.01f) {
      tr.set_euler_angles(Rtarget);
      rotate = false;
    }
  }
}

// An order given during a move replaces it and starts from wherever the object is now, so there is
// no jump.
void MoveObjectInTime::SetDestination(fr::Vec3 destination, float time) {
  t = 0;
  startPosition = transform().position();
  timeToReachTarget = time;
  target = destination;
  move = true;
}

void MoveObjectInTime::SetRotation(fr::Vec3 rotation, float time) {
  rt = 0;
  startRoataion = transform().euler_angles();
  timeToRotateTarget = time;
  Rtarget = rotation;
  rotate = true;
}

// Reads the target's pose once; if targetT moves later, the motion does not follow it.
void MoveObjectInTime::SetPositionAndRotaion(const fr::Transform& targetT, float pos, float rot) {
  SetDestination(targetT.position(), pos);
  SetRotation(targetT.euler_angles(), rot);
}

void MoveObjectInTime::SetPositionAndRotaion(const fr::Transform& targetT, float time) {
  SetPositionAndRotaion(targetT, time, time);
}

// Progress and targets stay as they are, but a new order resets the progress, so a stopped motion
// is not resumed.
void MoveObjectInTime::Stop() {
  move = false;
  rotate = false;
}

}  // namespace game

/*
 * Jumps the camera to its goal once in start, so play begins without a long glide, then eases it
 * there in late_update. velocity carries the damping between frames, and without a target neither
 * moves the camera.
 */
#include "game/player/follow_camera.h"

#include "platform/world.h"

namespace game {

void FollowCamera::declare(fr::Fields<FollowCamera>& f) {
  f.field("target", &FollowCamera::target);
  f.field("offset", &FollowCamera::offset);
  f.field("lookHeight", &FollowCamera::lookHeight);
  f.field("smoothTime", &FollowCamera::smoothTime);
  f.state("velocity", &FollowCamera::velocity);
}

void FollowCamera::start() {
  if (!target) target.reset(world().find_with_tag("Player"));
  if (target) {
    transform().set_position(target->transform().position() + offset);
    transform().look_at(target->transform().position() + fr::Vec3(0, lookHeight, 0));
  }
}

void FollowCamera::late_update() {
  if (!target) return;
  const fr::Vec3 focus = target->transform().position();
  fr::Transform& t = transform();
  // Damping covers the position alone; the look_at below turns to the target at once.
  t.set_position(fr::smooth_damp(t.position(), focus + offset, velocity, smoothTime,
                                 world().time().delta_time));
  t.look_at(focus + fr::Vec3(0, lookHeight, 0));
}

}  // namespace game

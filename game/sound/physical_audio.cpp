/*
 * Plays a randomly picked clip when a collision begins hard enough; validate refuses an empty list
 * or an unset entry, and the handler indexes and dereferences its pick relying on that.
 */
#include "game/sound/physical_audio.h"

#include "game/player/tavon_utility.h"
#include "game/sound/clip_list.h"
#include "platform/physics.h"
#include "platform/sound.h"
#include "platform/world.h"

namespace game {

void PhysicalAudio::declare(fr::Fields<PhysicalAudio>& f) {
  f.field("clips", &PhysicalAudio::clips)
      .field("minimumVel", &PhysicalAudio::minimumVel)
      .field("sound", &PhysicalAudio::sound);
}

std::string PhysicalAudio::validate() const {
  return fr::first_problem({fr::range_problem("minimumVel", minimumVel, 0, 1000),
                            fr::range_problem("sound", sound, 0, 1),
                            ClipListProblem("clips", clips)});
}

void PhysicalAudio::on_collision_enter(const fr::Collision& collision) {
  // Written as a negated greater-than, so a NaN speed returns too, like a speed equal to
  // minimumVel.
  if (!(fr::length(collision.relative_velocity) > minimumVel)) return;
  fr::World& w = world();
  const int i = w.random().range(0, static_cast<int>(clips.size()));
  TAVONUtility::InstantiateAudio(w, *clips[static_cast<size_t>(i)], sound);
}

}  // namespace game

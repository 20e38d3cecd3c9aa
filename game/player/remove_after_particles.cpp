/*
 * Checks the particle effect and the object's age on each update and destroys the object when
 * either has run out.
 */
#include "game/player/remove_after_particles.h"

#include "platform/render.h"
#include "platform/world.h"

namespace game {

void RemoveAfterParticles::start() {
  startTime = world().time().time;
}

void RemoveAfterParticles::update() {
  const fr::ParticleSystem* particles = get_component<fr::ParticleSystem>();
  // A missing particle system counts as finished, so the object goes on its first update.
  const bool done = !particles || !particles->is_playing();
  if (done || world().time().time - startTime >= maxLifetime) world().destroy(object());
}

}  // namespace game

// Removes its object once the particle effect on it has finished (one-shot effects such as the
// landing smoke).
#pragma once

#include "platform/fields.h"
#include "platform/scene.h"

namespace game {

class RemoveAfterParticles : public fr::Behaviour {
 public:
  static void declare(fr::Fields<RemoveAfterParticles>& f) {
    f.field("maxLifetime", &RemoveAfterParticles::maxLifetime);
  }

  void start() override;
  void update() override;

  float maxLifetime = 5;  // seconds after which the object goes in any case

 private:
  double startTime = 0;
};

}  // namespace game

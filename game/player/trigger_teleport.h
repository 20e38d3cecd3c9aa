// Puts the player back onto a fixed point for as long as the player is inside this volume: a
// catch under the level for a player who fell off it. The point must lie outside the volume.
#pragma once

#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace game {

class TriggerTeleport : public fr::Behaviour {
 public:
  static void declare(fr::Fields<TriggerTeleport>& f) {
    f.field("teleportPoint", &TriggerTeleport::teleportPoint);
  }

  void on_trigger_stay(fr::Collider& other) override;

  fr::Ref<fr::GameObject> teleportPoint;
};

}  // namespace game

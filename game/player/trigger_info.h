// A trigger volume that knows whether the player is inside it. A ladder has three; the one marked
// for mounting also tells the player that a ladder is at hand.
#pragma once

#include "platform/fields.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace game {

class TriggerInfo : public fr::Behaviour {
 public:
  static void declare(fr::Fields<TriggerInfo>& f);

  void start() override;
  void update() override;
  void on_trigger_enter(fr::Collider& other) override;
  void on_trigger_exit(fr::Collider& other) override;

  bool Triggered = false;

 private:
  fr::Ref<fr::CharacterController> ch;

 public:
  bool ForLadderPurpose = false;
};

}  // namespace game

// Points on the player's body that guards look at and reach for: head, spine and foot.
#pragma once

#include "platform/fields.h"
#include "platform/scene.h"

namespace game {

class PlayerEnemyContact : public fr::Behaviour {
 public:
  static void declare(fr::Fields<PlayerEnemyContact>& f) {
    f.field("head", &PlayerEnemyContact::head);
    f.field("spine", &PlayerEnemyContact::spine);
    f.field("foot", &PlayerEnemyContact::foot);
  }

  fr::Ref<fr::GameObject> head;
  fr::Ref<fr::GameObject> spine;
  fr::Ref<fr::GameObject> foot;
};

}  // namespace game

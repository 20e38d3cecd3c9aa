// State-entry hook for the player's action states: makes the camera rig play a camera action
// (a close-up, a shake) when the state is entered and can put blood on the screen.
#pragma once

#include <string>

#include "platform/animation.h"
#include "platform/fields.h"

namespace game {

class CamAnimAction : public fr::StateHook {
 public:
  std::string validate() const override;
  static void declare(fr::Fields<CamAnimAction>& f) {
    f.field("animName", &CamAnimAction::animName);
    f.field("damage", &CamAnimAction::damage);
    f.field("damageTime", &CamAnimAction::damageTime);
  }

  void on_state_enter(fr::Animator& animator, const fr::AnimatorStateInfo& state,
                      int layer) override;

  std::string animName;  // camera state to cross-fade to; empty for none
  float damage = 0;      // blood to add; 0 for none
  float damageTime = 0;  // handed to the HUD with the damage
};

}  // namespace game

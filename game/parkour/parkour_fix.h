// State-entry hook on the player's parkour animation states: tells the player where on the
// obstacle this animation wants the figure while the parkour pull holds it.
#pragma once

#include "platform/animation.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace game {

class ParkourFix : public fr::StateHook {
 public:
  static void declare(fr::Fields<ParkourFix>& f) { f.field("parkourFix", &ParkourFix::parkourFix); }

  void on_state_enter(fr::Animator& animator, const fr::AnimatorStateInfo& state,
                      int layer) override;

  // x: how far into the obstacle along the target's forward axis; y: how far above its top point.
  fr::Vec2 parkourFix{0, 0};
};

}  // namespace game

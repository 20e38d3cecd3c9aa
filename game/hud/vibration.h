// Short vibrations of a phone at the moments the player should feel: a hard landing and a
// takedown (hooks on those animation states) and being spotted by a guard. The settings key
// "vibration" turns them off (0); missing, they are on.
#pragma once

#include <string>

#include "platform/animation.h"
#include "platform/fields.h"

namespace fr {
class World;
}

namespace game {

// One pulse of that many milliseconds, unless the player turned vibration off.
void Vibrate(fr::World& world, int milliseconds);

// State-entry hook: one pulse when its state is entered.
class VibrateOnAnimate : public fr::StateHook {
 public:
  static void declare(fr::Fields<VibrateOnAnimate>& f);

  void on_state_enter(fr::Animator& animator, const fr::AnimatorStateInfo& state,
                      int layer) override;
  std::string validate() const override;

  int milliseconds = 40;
};

}  // namespace game

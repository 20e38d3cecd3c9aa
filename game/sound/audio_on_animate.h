// State-entry hook that plays one of its clips when its animation state is entered, with a
// random volume and pitch and an optional delay, from a temporary object at the main camera.
#pragma once

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace fr {
class SoundClip;
}

namespace game {

class AudioOnAnimate : public fr::StateHook {
 public:
  static void declare(fr::Fields<AudioOnAnimate>& f);

  void on_state_enter(fr::Animator& animator, const fr::AnimatorStateInfo& state,
                      int layer) override;
  std::string validate() const override;

  std::vector<fr::SoundClip*> clips;
  fr::Vec2 volume{0.5f, 0.9f};
  fr::Vec2 pitch{0.95f, 1.05f};
  float delay = 0;  // seconds from entering the state to the start of the sound
};

}  // namespace game

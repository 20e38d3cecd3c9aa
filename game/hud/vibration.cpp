#include "game/hud/vibration.h"

#include "platform/app.h"
#include "platform/settings.h"
#include "platform/world.h"

namespace game {

void Vibrate(fr::World& world, int milliseconds) {
  if (world.settings().get("vibration", 1) == 0) return;
  world.app().vibrate(milliseconds);
}

void VibrateOnAnimate::declare(fr::Fields<VibrateOnAnimate>& f) {
  f.field("milliseconds", &VibrateOnAnimate::milliseconds);
}

std::string VibrateOnAnimate::validate() const {
  // Phones cut longer pulses short or refuse them; a pulse is a knock, not a buzz.
  if (milliseconds < 1 || milliseconds > 1000) return "milliseconds must be 1 to 1000";
  return {};
}

void VibrateOnAnimate::on_state_enter(fr::Animator& animator, const fr::AnimatorStateInfo&, int) {
  Vibrate(animator.world(), milliseconds);
}

}  // namespace game

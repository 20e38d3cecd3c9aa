/*
 * Registers two HUD types under their class names, and VibrateOnAnimate through register_hook
 * because it is a StateHook.
 */
#include "game/hud/register.h"

#include "game/hud/hints.h"
#include "game/hud/hud_control.h"
#include "game/hud/vibration.h"
#include "platform/animation.h"

namespace game {

void register_hud_types() {
  fr::register_type<HUDControl>("HUDControl");
  fr::register_type<Hints>("Hints");
  fr::register_hook<VibrateOnAnimate>("VibrateOnAnimate");
}

}  // namespace game

// Emotes chosen on the emote wheel.
#include "game/hud/emotes.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"

namespace game {

void PlayerController::DoEmotes(int eCount) {
  if (eCount < 0 || eCount >= kEmoteCount || !anim) return;
  anim->cross_fade(kEmotes[static_cast<size_t>(eCount)].state, 0.02f);
}

}  // namespace game

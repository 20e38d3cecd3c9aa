// Emotes chosen on the emote wheel.
#include "game/player/player_controller.h"

namespace game {

void PlayerController::DoEmotes(int) {}

}  // namespace game

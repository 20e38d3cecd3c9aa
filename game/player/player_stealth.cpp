// Takedowns: the nearest guard within reach and the paired takedown animation.
#include "game/player/player_controller.h"

namespace game {

void PlayerController::Stealth() {}

fr::GameObject* PlayerController::GetNearByPlayer(float) {
  return nullptr;
}

}  // namespace game

// The player's side of ladders: mounting, climbing and the bottom dismount.
#include "game/player/player_controller.h"

namespace game {

void PlayerController::ClimbingLadder() {}

}  // namespace game

// The drone hand-over as the player sees it: deploying, flying and calling back the drone.
#include "game/player/player_controller.h"

namespace game {

void PlayerController::RCControl() {}

}  // namespace game

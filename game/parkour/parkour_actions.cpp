// The player's parkour moves and jumps, started from the probe's verdict.
#include "game/player/player_controller.h"

namespace game {

void PlayerController::DoParkour(fr::Vec3, fr::Vec3, ParkourInfo::ParkourState) {}

fr::Routine PlayerController::DoParkourActions(ParkourInfo::ParkourState) {
  co_return;
}

}  // namespace game

// Registers the player character's behaviours with the engine by name.
#pragma once

namespace game {

void register_player_types();

}  // namespace game

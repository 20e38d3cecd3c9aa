// Registers every type of the game (behaviours and animation hooks) with the engine by name.
#pragma once

namespace fr {

void register_game_types();

}  // namespace fr

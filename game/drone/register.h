// Registers the drone's behaviours and hooks with the engine by name.
#pragma once

namespace game {

void register_drone_types();

}  // namespace game

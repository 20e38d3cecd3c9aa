// Registers the parkour probe and its animation hook with the engine by name.
#pragma once

namespace game {

void register_parkour_types();

}  // namespace game

// Registers the guards' behaviours and the takedown camera hook with the engine by name.
#pragma once

namespace game {

void register_guard_types();

}  // namespace game

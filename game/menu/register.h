// Registers the menu and scene-flow behaviours with the engine by name.
#pragma once

namespace game {

void register_menu_types();

}  // namespace game

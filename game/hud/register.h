// Registers the HUD's behaviours with the engine by name.
#pragma once

namespace game {

void register_hud_types();

}  // namespace game

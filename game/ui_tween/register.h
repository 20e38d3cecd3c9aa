// Registers the UI tween with the engine by name.
#pragma once

namespace game {

void register_ui_tween_types();

}  // namespace game

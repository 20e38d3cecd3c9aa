// Registers the level-preparation tools with the engine by name.
#pragma once

namespace game {

void register_tool_types();

}  // namespace game

// Registers the parkour probe and its animation hook with the engine by name.
#pragma once

namespace fr {
class Animation;
}  // namespace fr

namespace game {

void register_parkour_types();
// The state-entry hooks live in each world's animation service, so every world registers them
// before it loads a controller that names them.
void register_parkour_hooks(fr::Animation& animation);

}  // namespace game

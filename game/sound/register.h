// Registers the sound behaviours and hooks with the engine by name.
#pragma once

namespace game {

void register_sound_types();

}  // namespace game

// Registers the intro's types for scene files.
#pragma once

namespace game {

void register_intro_types();

}  // namespace game

// The registration of the game types that the player tests' scenes name.
#pragma once

#include "game/game_types.h"

namespace game::test {

inline void register_types() {
  fr::register_game_types();
}

}  // namespace game::test

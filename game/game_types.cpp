#include "game/game_types.h"

namespace fr {

void register_game_types() {}

}  // namespace fr

/*
 * Makes PlayerIntro known to the engine under its class name.
 */
#include "game/intro/register.h"

#include "game/intro/player_intro.h"

namespace game {

void register_intro_types() {
  fr::register_type<PlayerIntro>("PlayerIntro");
}

}  // namespace game

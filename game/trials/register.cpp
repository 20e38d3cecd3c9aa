/*
 * Makes the four trial behaviours known to the engine, each under a string equal to its class
 * name.
 */
#include "game/trials/register.h"

#include "game/trials/trial_control.h"
#include "game/trials/trial_ghost.h"
#include "game/trials/trial_menu.h"
#include "platform/scene.h"

namespace game {

void register_trial_types() {
  fr::register_type<TrialControl>("TrialControl");
  fr::register_type<TrialGhost>("TrialGhost");
  fr::register_type<TrialMenu>("TrialMenu");
  fr::register_type<OpenRoutes>("OpenRoutes");
}

}  // namespace game

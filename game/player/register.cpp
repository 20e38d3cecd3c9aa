/*
 * Binds eleven behaviour classes to string names through one engine call each, keeping no state of
 * its own.
 */
#include "game/player/register.h"

#include "game/player/ground_checker.h"
#include "game/player/ground_ditector.h"
#include "game/player/ladder_info.h"
#include "game/player/move_object_in_time.h"
#include "game/player/out_of_range.h"
#include "game/player/player_controller.h"
#include "game/player/player_enemy_contact.h"
#include "game/player/remove_after_particles.h"
#include "game/player/tavon_utility.h"
#include "game/player/trigger_info.h"
#include "game/player/trigger_teleport.h"

namespace game {

// A further behaviour needs its header included above and its own call here. Each string repeats
// its class name letter for letter, so renaming a class leaves open whether the string, and
// whatever refers to it, changes too.
void register_player_types() {
  fr::register_type<TAVONUtility>("TAVONUtility");
  fr::register_type<GroundDitector>("GroundDitector");
  fr::register_type<GroundChecker>("GroundChecker");
  fr::register_type<PlayerController>("PlayerController");
  fr::register_type<MoveObjectInTime>("MoveObjectInTime");
  fr::register_type<PlayerEnemyContact>("PlayerEnemyContact");
  fr::register_type<RemoveAfterParticles>("RemoveAfterParticles");
  fr::register_type<TriggerInfo>("TriggerInfo");
  fr::register_type<LadderInfo>("LadderInfo");
  fr::register_type<OutOfRange>("OutOfRange");
  fr::register_type<TriggerTeleport>("TriggerTeleport");
}

}  // namespace game

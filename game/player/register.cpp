#include "game/player/register.h"

#include "game/player/ground_checker.h"
#include "game/player/ground_ditector.h"
#include "game/player/move_object_in_time.h"
#include "game/player/player_controller.h"
#include "game/player/player_enemy_contact.h"
#include "game/player/remove_after_particles.h"
#include "game/player/tavon_utility.h"

namespace game {

void register_player_types() {
  fr::register_type<TAVONUtility>("TAVONUtility");
  fr::register_type<GroundDitector>("GroundDitector");
  fr::register_type<GroundChecker>("GroundChecker");
  fr::register_type<PlayerController>("PlayerController");
  fr::register_type<MoveObjectInTime>("MoveObjectInTime");
  fr::register_type<PlayerEnemyContact>("PlayerEnemyContact");
  fr::register_type<RemoveAfterParticles>("RemoveAfterParticles");
}

}  // namespace game

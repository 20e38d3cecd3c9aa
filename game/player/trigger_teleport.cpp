#include "game/player/trigger_teleport.h"

namespace game {

void TriggerTeleport::on_trigger_stay(fr::Collider& other) {
  fr::GameObject& o = other.object();
  if (!o.compare_tag("Player") || !teleportPoint) return;
  // The rotation is left as it was.
  o.transform().set_position(teleportPoint->transform().position());
}

}  // namespace game

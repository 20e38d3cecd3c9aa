#include "game/player/trigger_info.h"

#include "game/player/ladder_info.h"
#include "game/player/player_controller.h"
#include "platform/world.h"

namespace game {

void TriggerInfo::declare(fr::Fields<TriggerInfo>& f) {
  f.field("Triggered", &TriggerInfo::Triggered);
  f.state("ch", &TriggerInfo::ch);
  f.field("ForLadderPurpose", &TriggerInfo::ForLadderPurpose);
}

void TriggerInfo::start() {
  fr::GameObject* player = world().find_with_tag("Player");
  ch.reset(player ? player->get_component<fr::CharacterController>() : nullptr);
}

void TriggerInfo::update() {
  // A mover switched off inside the volume leaves without an exit and comes back with a new
  // enter, so the flag is dropped for as long as it is off.
  if (Triggered && ch && !ch->enabled()) Triggered = false;
}

void TriggerInfo::on_trigger_enter(fr::Collider& other) {
  fr::GameObject& o = other.object();
  if (!o.compare_tag("Player")) return;
  Triggered = true;
  if (!ForLadderPurpose) return;
  if (auto* pc = o.get_component<PlayerController>()) {
    pc->canLadder = true;
    fr::Transform* ladder = transform().parent();
    pc->lastLadder.reset(ladder ? ladder->object().get_component<LadderInfo>() : nullptr);
  }
}

void TriggerInfo::on_trigger_exit(fr::Collider& other) {
  fr::GameObject& o = other.object();
  if (!o.compare_tag("Player")) return;
  Triggered = false;
  if (!ForLadderPurpose) return;
  if (auto* pc = o.get_component<PlayerController>()) pc->canLadder = false;
}

}  // namespace game

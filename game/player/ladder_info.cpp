/*
 * Links the ladder's trigger flags to the player's climb. start looks up the player once; update
 * then mirrors the middle volume into ladderIsInUse, starts the top dismount, and eases the player
 * onto posRot while the mount animation plays. moveLadderOnce remembers that easing ran, so one
 * exact snap follows it.
 */
#include "game/player/ladder_info.h"

#include "game/player/player_controller.h"
#include "game/player/trigger_info.h"
#include "platform/animation.h"
#include "platform/world.h"

namespace game {

void LadderInfo::declare(fr::Fields<LadderInfo>& f) {
  f.state("pc", &LadderInfo::pc);
  f.field("ladderIsInUse", &LadderInfo::ladderIsInUse);
  f.field("posRot", &LadderInfo::posRot);
  f.state("moveLadderOnce", &LadderInfo::moveLadderOnce);
  f.field("DownTrigger", &LadderInfo::DownTrigger);
  f.field("MiddleTrigger", &LadderInfo::MiddleTrigger);
  f.field("UpTrigger", &LadderInfo::UpTrigger);
}

void LadderInfo::start() {
  fr::GameObject* player = world().find_with_tag("Player");
  pc.reset(player ? player->get_component<PlayerController>() : nullptr);
  playerAnim.reset(player ? player->get_component<fr::Animator>() : nullptr);
}

// Runs whether or not the player is controllable: a dismount under way finishes either way.
void LadderInfo::update() {
  if (!pc || !playerAnim || !posRot || !DownTrigger || !MiddleTrigger || !UpTrigger) return;
  ladderIsInUse = MiddleTrigger->Triggered;

  if (pc->isLadder && ladderIsInUse && UpTrigger->Triggered) {
    // Clearing the flag first keeps one trigger from starting a new routine each frame.
    UpTrigger->Triggered = false;
    playerAnim->cross_fade("Ladder_End", 0.1f);
    start_routine(pc->ladderEnd());
  }

  fr::Transform& player = pc->transform();
  const fr::Transform& pose = posRot->transform();
  if (DownTrigger->Triggered && playerAnim->current_state(1).is_name("Ladder_Start")) {
    // A stale top flag from an earlier climb must not end this one.
    UpTrigger->Triggered = false;
    const float dt = world().time().delta_time;
    // Position moves at a steady 12 units a second, rotation by a share of what is left: at dt
    // 0.02, 0.24 units and 14 percent.
    player.set_position(fr::move_towards(player.position(), pose.position(), 12 * dt));
    player.set_rotation(fr::qlerp(player.rotation(), pose.rotation(), 7 * dt));
    moveLadderOnce = true;
    return;
  }
  if (moveLadderOnce) {
    moveLadderOnce = false;
    // The easing may still be short of the pose when the animation state ends.
    player.set_pose(pose.position(), pose.rotation());
  }
}

}  // namespace game

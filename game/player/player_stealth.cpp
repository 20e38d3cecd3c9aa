// Takedowns: the nearest guard within reach and the paired takedown animation.
#include <limits>

#include "game/guards/enemy_ai_control.h"
#include "game/guards/enemy_fov.h"
#include "game/player/player_controller.h"
#include "game/player/tavon_utility.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/physics.h"

namespace game {

void PlayerController::Stealth() {
  fr::World& w = world();
  fr::Transform& t = transform();
  const float dt = w.time().delta_time;

  if (w.input().button_down("Fight") && NearestEnemy) {
    const EnemyFOV* fov = NearestEnemy->get_component<EnemyFOV>();
    if (fov && fov->canstealth) {
      fr::GameObject& guard = *NearestEnemy;
      lastStealthEnemy.reset(&guard);
      anim->cross_fade("Stealth_1", 0.1f);
      if (fr::Animator* guardAnim = guard.get_component<fr::Animator>()) {
        guardAnim->cross_fade("Stealth_1", 0.1f);
      }
      if (fr::BoxCollider* box = guard.get_component<fr::BoxCollider>()) box->set_enabled(false);
      EnemyAIControl* ai = guard.get_component<EnemyAIControl>();
      if (ai) ai->isStealthKillingVictim = true;
      lastEnPoint.reset(ai ? ai->stealthPos.get() : nullptr);
      // A jump in progress ends here: the guard is pulled towards the player's grip for as long
      // as the takedown plays, and a player still flying off would carry it through the air.
      isJumping = false;
      nxtJump = 0;
      moveDir = fr::vec3::zero;
      // A takedown of another guard restarts the placement on the new one.
      stop_routine(stealthRoutine);
      stealthRoutine = start_routine(DoStealth());
    }
  }

  if (lastStealthEnemy && anim->current_state(0).is_tag("Stealth")) {
    fr::Transform& victim = lastStealthEnemy->transform();
    if (es) {
      victim.set_position(fr::move_towards(victim.position(), es->transform().position(), 9 * dt));
    }
    victim.set_rotation(fr::rotate_towards(victim.rotation(), t.rotation(), 300 * dt));
  }

  if (stPos && lastEnPoint) {
    const fr::Transform& point = lastEnPoint->transform();
    t.set_position(fr::move_towards(t.position(), point.position(), 10 * dt));
    t.set_rotation(fr::qlerp(t.rotation(), point.rotation(), 8 * dt));
  }
}

fr::Routine PlayerController::DoStealth() {
  stPos = true;
  co_await fr::wait_seconds(0.2f);
  // Tested again because the point may have gone during the wait; the second fade then still runs,
  // from wherever the player stands.
  if (lastEnPoint) {
    const fr::Transform& point = lastEnPoint->transform();
    transform().set_pose(point.position(), point.rotation());
  }
  stPos = false;
  anim->cross_fade("Stealth_1", 0.04f);
  if (lastStealthEnemy) {
    if (fr::Animator* guardAnim = lastStealthEnemy->get_component<fr::Animator>()) {
      guardAnim->cross_fade("Stealth_1", 0.04f);
    }
  }
}

bool PlayerController::InTakedown() const {
  return stPos || (anim && TAVONUtility::AnimationTag(*anim, 0, "Stealth"));
}

// Climbs from each collider in reach to its root object and returns the nearest root tagged Enemy,
// or null if there is none. A guard with several colliders is measured several times, with the
// same result.
fr::GameObject* PlayerController::GetNearByPlayer(float radius) {
  const fr::Vec3 position = transform().position();
  world().physics().overlap_sphere(position, radius, nearColliders, enemyLayer);
  // Whole metres: guards at distances that round alike tie, and the first one found wins.
  fr::GameObject* nearest = nullptr;
  int nearestDistance = std::numeric_limits<int>::max();
  for (fr::Collider* c : nearColliders) {
    fr::GameObject& root = c->transform().root().object();
    if (!root.compare_tag("Enemy")) continue;
    // Measured to the root's position, not to the collider that was found, so the distance can
    // exceed radius.
    const int d = fr::round_to_int(fr::distance(position, root.transform().position()));
    // Distances of 2.6 and 3.4 both round to 3, and the strict comparison keeps the earlier guard.
    if (d < nearestDistance) {
      nearestDistance = d;
      nearest = &root;
    }
  }
  return nearest;
}

}  // namespace game

/*
 * Turns what the guard's EnemyFOV reports into a detection level and drives the indicator that
 * displays it. An update creates an indicator when a look begins, steps the level while one is
 * live and the player is not yet spotted, and clears both once a takedown starts. The flags
 * playerGotIt and isStealthKillingVictim gate these steps, so their order in update matters.
 */
#include "game/guards/enemy_ai_control.h"

#include "game/guards/enemy_fov.h"
#include "game/guards/enemy_indicator.h"
#include "game/hud/vibration.h"
#include "platform/animation.h"
#include "platform/math.h"
#include "platform/ui.h"

namespace game {

void EnemyAIControl::declare(fr::Fields<EnemyAIControl>& f) {
  f.state("fov", &EnemyAIControl::fov);
  f.field("enemyIndicator", &EnemyAIControl::enemyIndicator);
  f.field("currentIndicator", &EnemyAIControl::currentIndicator);
  f.field("isStealthKillingVictim", &EnemyAIControl::isStealthKillingVictim);
  f.field("stealthPos", &EnemyAIControl::stealthPos);
  f.state("enemyEndicatorParent", &EnemyAIControl::enemyEndicatorParent);
  f.state("slevel", &EnemyAIControl::slevel);
  f.state("slevel2", &EnemyAIControl::slevel2);
  f.state("playerGotIt", &EnemyAIControl::playerGotIt);
}

void EnemyAIControl::start() {
  fov.reset(get_component<EnemyFOV>());
  enemyEndicatorParent.reset(world().find("Enemy-Indicator"));
}

void EnemyAIControl::update() {
  if (!fov) return;
  if (fov->looking && !currentIndicator && !isStealthKillingVictim) CreateIndicator();
  if (currentIndicator && !playerGotIt && !isStealthKillingVictim) StepLevel();
  // The indicator faded out by itself: the next look starts a new one.
  if (!currentIndicator && playerGotIt) playerGotIt = false;
  if (isStealthKillingVictim) {
    if (currentIndicator) world().destroy(*currentIndicator);
    playerGotIt = false;
  }
}

void EnemyAIControl::CreateIndicator() {
  if (!enemyIndicator) return;
  // The level starts at the limit below which StepLevel fades the indicator, so a look that breaks
  // off at once makes it fade straight away.
  slevel = 25;
  fr::GameObject& indicator = world().instantiate(*enemyIndicator);
  currentIndicator.reset(&indicator);
  if (EnemyIndicator* ei = indicator.get_component<EnemyIndicator>()) ei->target.reset(&object());
  if (enemyEndicatorParent) indicator.transform().set_parent(&enemyEndicatorParent->transform());
  indicator.transform().set_local_pose(fr::vec3::zero, fr::kIdentity);
  if (fr::UiRect* rect = indicator.get_component<fr::UiRect>()) rect->anchored_position = {0, 0};
}

void EnemyAIControl::StepLevel() {
  EnemyIndicator* shown = currentIndicator->get_component<EnemyIndicator>();
  if (shown) shown->seenLevel = slevel;

  // Passing 85 jumps to 100 and sets playerGotIt, which keeps update from stepping again, so the
  // vibration comes once per indicator.
  if (slevel > 85) {
    slevel = 100;
    if (shown) shown->seenLevel = 100;
    // Spotted: felt as well as seen.
    Vibrate(world(), 120);
    playerGotIt = true;
    return;
  }

  const float dt = world().time().delta_time;
  if (fov->looking && fov->seenLevel != 0) {
    const fr::Animator* playerAnim =
        fov->enemy ? fov->enemy->get_component<fr::Animator>() : nullptr;
    const float moveY = playerAnim ? playerAnim->get_float("moveY") : 0.0f;
    // A moveY of 0 gives 3 and a moveY of 1 gives 0, which the clamp below lifts to 0.75. With all
    // three body points seen, the level climbs 3 * 15 = 45 a second at moveY 0, so 25 to 85 takes
    // about 1.3 seconds; at moveY 1 it climbs 11.25 a second.
    const float m = (1 - moveY) * 3;
    const float cap = fov->seenLevel >= 3 ? 3.0f : fov->seenLevel == 2 ? 2.0f : 0.75f;
    slevel2 = fr::clamp(m, 0.75f, cap);
    slevel =
        fr::move_towards(slevel, 100, dt * slevel2 * (12 + static_cast<float>(fov->seenLevel)));
  } else {
    slevel = fr::move_towards(slevel, 0, dt * 10);
    if (slevel < 25 && shown) shown->FadeDestroy();
  }
}

}  // namespace game

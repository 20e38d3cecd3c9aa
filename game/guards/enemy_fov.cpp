/*
 * Tests on each update where the player stands relative to the guard and leaves the results in
 * looking, seenLevel and canstealth for other behaviours to read. One cone test serves both the
 * view ahead and the takedown zone behind, and a ray test counts the visible body points. Without
 * an enemy the update does nothing and the last results stay.
 */
#include "game/guards/enemy_fov.h"

#include <cmath>

#include "game/player/player_enemy_contact.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace game {

void EnemyFOV::declare(fr::Fields<EnemyFOV>& f) {
  f.field("debug", &EnemyFOV::debug);
  f.field("canstealth", &EnemyFOV::canstealth);
  f.field("enemy", &EnemyFOV::enemy);
  f.field("obstraclesLayer", &EnemyFOV::obstraclesLayer);
  f.field("enemyLayer", &EnemyFOV::enemyLayer);
  f.field("stealthRadius", &EnemyFOV::stealthRadius);
  f.field("stealthAngle", &EnemyFOV::stealthAngle);
  f.field("radius", &EnemyFOV::radius);
  f.field("angle", &EnemyFOV::angle);
  f.field("head", &EnemyFOV::head);
  f.field("seenLevel", &EnemyFOV::seenLevel);
  f.field("looking", &EnemyFOV::looking);
  f.state("pec", &EnemyFOV::pec);
}

std::string EnemyFOV::validate() const {
  return fr::first_problem({fr::range_problem("radius", radius, 0, 1000),
                            fr::range_problem("angle", angle, 0, 360),
                            fr::range_problem("stealthRadius", stealthRadius, 0, 1000),
                            fr::range_problem("stealthAngle", stealthAngle, 0, 360)});
}

void EnemyFOV::start() {
  if (!enemy) return;
  if (world().app().is_mobile()) debug = false;
  // Looked up once, here. Without this component update leaves seenLevel as it is.
  pec.reset(enemy->get_component<PlayerEnemyContact>());
}

void EnemyFOV::update() {
  if (!enemy) return;
  const fr::Vec3 forward = transform().forward();
  const fr::Vec3 target = enemy->transform().position();
  looking = lookingAngle(target, forward, angle, radius);
  if (pec) seenLevel = lookingLevel(pec->head.get(), pec->spine.get(), pec->foot.get());
  canstealth = lookingAngle(target, -forward, stealthAngle, stealthRadius);
}

// The reach is measured in 3D but the direction to the target is flattened, so height counts
// towards the distance only. With fov 0.5 the cosine is about 0.88: a target straight along dir
// (dot 1) passes and one at a right angle (dot 0) fails.
bool EnemyFOV::lookingAngle(fr::Vec3 target, fr::Vec3 dir, float fov, float distance) const {
  const fr::Vec3 g = transform().position();
  const fr::Vec3 flatDir = fr::flat(target) - fr::flat(g);
  if (fr::distance(g, target) > distance) return false;
  // Straight above or below, the flat direction is zero and only a cone of at least a right
  // angle contains it.
  return fr::dot(fr::normalized(flatDir), dir) >= std::cos(fov);
}

int EnemyFOV::lookingLevel(const fr::GameObject* tHead, const fr::GameObject* tSpine,
                           const fr::GameObject* tFoot) const {
  const fr::Vec3 eye = head ? head->transform().position() : transform().position();
  fr::Physics& physics = world().physics();
  int seen = 0;
  for (const fr::GameObject* point : {tHead, tSpine, tFoot}) {
    if (!point) continue;
    const fr::Vec3 to = point->transform().position() - eye;
    // The ray ends at the body point, so a wall behind the player does not hide it.
    if (!physics.raycast(eye, fr::normalized(to), fr::length(to), obstraclesLayer)) ++seen;
  }
  return seen;
}

}  // namespace game

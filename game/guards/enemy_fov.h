// A guard's eyes: whether the player stands in its view cone, how many of the player's three body
// points it can see past the walls, and whether the player stands in the takedown zone behind it.
#pragma once

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace game {

class PlayerEnemyContact;

class EnemyFOV : public fr::Behaviour {
 public:
  static void declare(fr::Fields<EnemyFOV>& f);
  std::string validate() const override;

  void start() override;
  void update() override;

  bool debug = true;
  bool canstealth = false;
  fr::Ref<fr::GameObject> enemy;
  fr::LayerMask obstraclesLayer;
  fr::LayerMask enemyLayer;
  // Reach in metres; half-angles in radians around the guard's backward and forward directions.
  float stealthRadius = 0;
  float stealthAngle = 0;
  float radius = 0;
  float angle = 0;
  fr::Ref<fr::GameObject> head;
  int seenLevel = 0;
  bool looking = false;

 private:
  fr::Ref<PlayerEnemyContact> pec;

  // The target lies within distance (in 3D) and within fov radians of dir, seen from above.
  bool lookingAngle(fr::Vec3 target, fr::Vec3 dir, float fov, float distance) const;
  // How many of the three points the eyes see without an obstacle in between.
  int lookingLevel(const fr::GameObject* tHead, const fr::GameObject* tSpine,
                   const fr::GameObject* tFoot) const;
};

}  // namespace game

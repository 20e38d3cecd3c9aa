// A guard's detection meter: from the moment the guard has the player in its view cone it keeps
// a level from 0 to 100 and shows it on an on-screen indicator; the level rises while the guard
// sees part of the player's body (faster the more it sees and the stiller the player stands),
// falls out of sight, and locks at 100 once it passes 85. A takedown switches it off for good.
#pragma once

#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace game {

class EnemyFOV;

class EnemyAIControl : public fr::Behaviour {
 public:
  static void declare(fr::Fields<EnemyAIControl>& f);

  void start() override;
  void update() override;

 private:
  fr::Ref<EnemyFOV> fov;

 public:
  const fr::Template* enemyIndicator = nullptr;
  // The live indicator; reads null once the indicator has faded out and destroyed itself.
  fr::Ref<fr::GameObject> currentIndicator;
  bool isStealthKillingVictim = false;
  // Where the player stands to take this guard down.
  fr::Ref<fr::GameObject> stealthPos;

 private:
  fr::Ref<fr::GameObject> enemyEndicatorParent;
  float slevel = 0;
  float slevel2 = 0;
  bool playerGotIt = false;

  void CreateIndicator();
  void StepLevel();
};

}  // namespace game

// The overhead camera that draws the minimap: hangs above the player and turns so that the top of
// the map follows the third-person camera's heading.
#pragma once

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace game {

class MinimapCamera : public fr::Behaviour {
 public:
  static void declare(fr::Fields<MinimapCamera>& f);

  void update() override;

  fr::Ref<fr::GameObject> player;
  fr::Ref<fr::GameObject> playerCamera;
  float Height = 50;
  float RotationDump = 20;
};

}  // namespace game

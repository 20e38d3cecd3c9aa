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
  std::string validate() const override;

  // Late, after this frame's movement and root motion; placed after the camera rig in a scene, it
  // also sees the rig's turn of this frame.
  void late_update() override;

  fr::Ref<fr::GameObject> player;
  fr::Ref<fr::GameObject> playerCamera;
  float Height = 50;
  float RotationDump = 20;
};

}  // namespace game

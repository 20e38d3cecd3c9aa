// A plain follow camera: keeps a fixed offset from its target in world axes, lagging a little
// behind, and looks at a point above the target's feet.
#pragma once

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace game {

class FollowCamera : public fr::Behaviour {
 public:
  static void declare(fr::Fields<FollowCamera>& f);

  void start() override;
  void late_update() override;

  fr::Ref<fr::GameObject> target;  // null: the object tagged "Player"
  fr::Vec3 offset{0, 3, -5.5f};
  float lookHeight = 1.4f;
  float smoothTime = 0.15f;

 private:
  fr::Vec3 velocity{0, 0, 0};
};

}  // namespace game

// Measures the slope under a character that moves with a character mover: the slope angle and
// the downhill direction, from a sphere cast refined by two short rays.
#pragma once

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace fr {
class CharacterController;
}  // namespace fr

namespace game {

class GroundChecker : public fr::Behaviour {
 public:
  static void declare(fr::Fields<GroundChecker>& f);

  void awake() override;
  void fixed_update() override;

  // Measures the slope from origin (the behaviour itself uses a point near the mover's bottom).
  void CheckGround(fr::Vec3 origin);

  float groundSlopeAngle = 0;
  fr::Vec3 groundSlopeDir{0, 0, 0};
  bool showDebug = false;
  fr::LayerMask castingMask;
  float startDistanceFromBottom = 0.2f;
  float sphereCastRadius = 0.25f;
  float sphereCastDistance = 0.75f;
  float raycastLength = 0.75f;
  fr::Vec3 rayOriginOffset1{-0.2f, 0, 0.16f};
  fr::Vec3 rayOriginOffset2{0.2f, 0, -0.16f};

 private:
  fr::Ref<fr::CharacterController> controller;
};

}  // namespace game

// The remote-controlled drone: while it is flown it moves relative to the camera's heading on the
// movement stick and the altitude buttons, tilts into the motion, keeps under its height cap,
// kicks up ground smoke when low and raises its rotor pitch with speed.
#pragma once

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace fr {
class AudioSource;
class CharacterController;
class ParticleSystem;
}  // namespace fr

namespace game {

class DroneControl : public fr::Behaviour {
 public:
  static void declare(fr::Fields<DroneControl>& f);
  std::string validate() const override;

  void start() override;
  void update() override;

 private:
  fr::Ref<fr::CharacterController> characterControl;
  fr::Ref<fr::GameObject> rotaionControl;
  fr::Ref<fr::GameObject> cam;
  fr::Vec3 moveDir{0, 0, 0};
  fr::Vec3 rotDir{0, 0, 0};
  float smooth = 0;
  float roty = 0;
  float pingPong = 0;

 public:
  bool isActive = false;
  fr::Vec2 speed{0, 0};
  float rotationDump = 0;
  float rotationStrength = 0;
  fr::LayerMask groundLayer;
  float currentHeight = 0;
  fr::Ref<fr::GameObject> droneHand;
  float maxHeight = 0;
  fr::Vec3 offset{0, 0, 0};
  float groundSmokeDistance = 1;
  fr::Ref<fr::ParticleSystem> groundSmoke;
  fr::Ref<fr::AudioSource> droneLoop;
  fr::Vec2 droneSoundPitch{0, 0};

 private:
  // A sideways sway of length offset.x; for an animation event to call.
  void IdleAnim();
};

}  // namespace game

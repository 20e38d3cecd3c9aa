// Carries its object to a position and/or orientation over a given time, by linear
// interpolation from where the object was when the order was given. Position and rotation are
// independent motions that may run at once.
#pragma once

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace game {

class MoveObjectInTime : public fr::Behaviour {
 public:
  static void declare(fr::Fields<MoveObjectInTime>& f);

  void start() override;
  void update() override;

  void SetDestination(fr::Vec3 destination, float time);
  void SetRotation(fr::Vec3 rotation, float time);
  void SetPositionAndRotaion(const fr::Transform& target, float pos, float rot);
  void SetPositionAndRotaion(const fr::Transform& target, float time);
  // Ends both motions where the object stands; nothing moves it from the next frame on.
  void Stop();

 private:
  float t = 0;
  fr::Vec3 startPosition{0, 0, 0};
  fr::Vec3 target{0, 0, 0};
  float timeToReachTarget = 0;
  bool move = false;
  float rt = 0;
  fr::Vec3 startRoataion{0, 0, 0};
  fr::Vec3 Rtarget{0, 0, 0};
  float timeToRotateTarget = 0;
  bool rotate = false;
};

}  // namespace game

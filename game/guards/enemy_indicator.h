// The on-screen needle of one guard's detection meter: turned like a compass towards the guard,
// filled with the level, blinking once when the level passes 80 and fading away on request. It
// works in real time, so it keeps blinking and fading while the game is slowed or paused.
#pragma once

#include "platform/fields.h"
#include "platform/routines.h"
#include "platform/scene.h"

namespace fr {
class Camera;
class CanvasGroup;
class Image;
}  // namespace fr

namespace game {

class EnemyIndicator : public fr::Behaviour {
 public:
  static void declare(fr::Fields<EnemyIndicator>& f);

  void start() override;
  void update() override;
  void late_update() override;

  // Fades the indicator out; it destroys itself once transparent, even if the guard looks again.
  void FadeDestroy() { fadeDes = true; }

  fr::Ref<fr::Image> indicator;
  fr::Ref<fr::GameObject> target;
  float seenLevel = 0;

 private:
  fr::Ref<fr::Camera> cam;
  fr::Ref<fr::CanvasGroup> cg;
  bool fadeDes = false;
  bool blinkOnce = false;

  fr::Routine BlinkIndicator();
};

}  // namespace game

// A reusable tween for UI elements: eases an element's anchored position (MOVE), scale (SCALE),
// rotation angles (ROTATE) or its image's alpha (FADE) towards a target, once with an end event
// or back and forth for ever, and can send it back to the values it had when the scene was built.
//
// Each frame a run's progress counter grows by half the physics step, whatever the frame's own
// length, the curve maps progress to a blend factor, and each component moves that smooth-stepped
// fraction of the way to its goal, until it lies within 0.01 of it.
#pragma once

#include <string>
#include <vector>

#include "platform/curve.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace Quarlen::Kesto {

class Kesto : public fr::Behaviour {
 public:
  enum class ANIM_STYLE { MOVE = 0, SCALE = 1, ROTATE = 2, FADE = 3 };
  enum class ANIM_TYPE { ONE_TIME = 0, LOOP = 1 };

  static void declare(fr::Fields<Kesto>& f);
  std::string validate() const override;

  void awake() override;
  void start() override;
  // A UI tween steps by frames, as UI lives in real time: a pause panel's buttons pop in too.
  bool runs_while_paused() const override { return true; }

  void Play();
  void ReversePlay();
  // Start a run of one style for an element beside whatever runs already.
  void MoveUI(fr::GameObject* element, float duration);
  void ScaleUI(fr::GameObject* element, float duration);
  void RotateUI(fr::GameObject* element, float duration);
  void FadeUI(fr::GameObject* element, float duration);  // always fades this object's image
  // The forward runs themselves, not started.
  fr::Routine Move(fr::GameObject* element, float duration);
  fr::Routine Scale(fr::GameObject* element, float duration);
  fr::Routine Rotate(fr::GameObject* element, float duration);
  fr::Routine Fade(fr::GameObject* element, float duration);

  // Strictly within the tolerance: distance for vectors, absolute difference for numbers.
  static bool Approximation(fr::Vec2 a, fr::Vec2 b, float tolerance);
  static bool Approximation(fr::Vec3 a, fr::Vec3 b, float tolerance);
  static bool Approximation(float a, float b, float tolerance);

  bool isPlaying = false;
  fr::AnimationCurve curve = fr::AnimationCurve::linear(0, 0, 1, 1);
  ANIM_STYLE animationType = ANIM_STYLE::MOVE;
  ANIM_TYPE animationT = ANIM_TYPE::ONE_TIME;
  bool playOnAwake = true;

  fr::Vec2 move_finalDestination{0, 0};
  float move_duration = 0;
  bool move_EndOfAnimation = false;
  fr::Vec2 first_position{0, 0};
  fr::UiEvent move_endEvent;

  fr::Vec3 scale_finalScale{0, 0, 0};
  float scale_duration = 0;
  bool scale_EndOfAnimation = false;
  fr::Vec3 first_scale{0, 0, 0};
  fr::UiEvent scale_endEvent;

  fr::Vec3 rotate_finalRotation{0, 0, 0};
  float rotate_duration = 0;
  bool rotate_EndOfAnimation = false;
  fr::Vec3 first_rotation{0, 0, 0};
  fr::UiEvent rotate_endEvent;

  float fade_finalAlpha = 0;
  float fade_duration = 0;
  bool fade_endOfAnimation = false;
  float first_alpha = 0;
  fr::UiEvent fade_endEvent;

 private:
  struct Channel;
  // One run of a style on a value: outward (and back, when looping), or only back to the start.
  fr::Routine Forward(const Channel& channel, fr::GameObject* element, float duration);
  fr::Routine Reverse(const Channel& channel, float duration);
  const Channel& ChannelOf(ANIM_STYLE style) const;
  float DurationOf(ANIM_STYLE style) const;
  // Whether the run can act on the element; says why not when it cannot.
  bool Usable(const Channel& c, fr::GameObject* element);
  bool Arrived(const Channel& c, fr::GameObject& element, const float* goal) const;
  void Step(const Channel& c, fr::GameObject& element, const float* goal, float duration,
            float& localDuration);
  void Place(const Channel& c, fr::GameObject& element, const float* goal);

  fr::Ref<fr::Image> selfImage;
};

inline const std::vector<std::string>& enum_names(Kesto::ANIM_STYLE) {
  static const std::vector<std::string> names{"MOVE", "SCALE", "ROTATE", "FADE"};
  return names;
}
inline const std::vector<std::string>& enum_names(Kesto::ANIM_TYPE) {
  static const std::vector<std::string> names{"ONE_TIME", "LOOP"};
  return names;
}

}  // namespace Quarlen::Kesto

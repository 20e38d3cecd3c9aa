/*
 * Runs the tweens as coroutines that know nothing of the style they animate. ChannelOf turns a
 * style into a Channel, a table of functions that read and write the value, and Forward and
 * Reverse work through it with Arrived, Step and Place. The starting values are saved in awake,
 * before start looks up the image and may begin the first run, because looping and reversing both
 * return to them. Play and ReversePlay stop the component's running routines first, while the
 * MoveUI family adds a run beside them.
 */
#include "game/ui_tween/kesto.h"

#include <cmath>
#include <limits>

#include "platform/log.h"
#include "platform/world.h"

namespace Quarlen::Kesto {
namespace {

// One tolerance serves every style, in that style's own unit: position units, scale factors,
// degrees or alpha. A fade to 1 therefore counts as arrived above about 0.99, and Place then sets
// the exact value.
constexpr float kArrived = 0.01f;
constexpr const char* kFadeWithoutImage =
    "Fade can only available for game objects that have image component";

}  // namespace

// What one style steps: up to three numbers of an element, its target, its starting value and
// its end event.
struct Kesto::Channel {
  // Between 1 and 3: Forward and Reverse keep goals in arrays of three floats, and Arrived treats
  // 1 and 2 as special cases and anything else as three components.
  int size;
  // Marks a style that works on selfImage instead of the element, so the image has to be checked
  // in place of the element's own parts.
  bool fade;
  bool loop_notice;  // whether the end event fires on every return to the start of a loop
  float (*get)(const Kesto& k, fr::GameObject& element, int i);
  void (*set)(Kesto& k, fr::GameObject& element, int i, float v);
  float (*target)(const Kesto& k, int i);
  float (*first)(const Kesto& k, int i);
  bool (*ends)(const Kesto& k);  // the end flag
  const fr::UiEvent& (*event)(const Kesto& k);
  const char* needs;  // what the element must carry, for the warning; null: nothing
  // Asked by Usable before a run first calls get or set; those do not check for a missing
  // component themselves.
  bool (*usable)(const Kesto& k, fr::GameObject& element);
};

namespace {

fr::UiRect* RectOf(fr::GameObject& element) {
  return element.get_component<fr::UiRect>();
}

}  // namespace

const Kesto::Channel& Kesto::ChannelOf(ANIM_STYLE style) const {
  // The tables are static, so all tweens share them and a reference to one stays valid for as long
  // as a suspended run holds it. The functions capture nothing, which is why the Kesto is passed
  // in.
  static const Channel kMove{
      2,
      false,
      true,
      [](const Kesto&, fr::GameObject& e, int i) { return RectOf(e)->anchored_position[i]; },
      [](Kesto&, fr::GameObject& e, int i, float v) { RectOf(e)->anchored_position[i] = v; },
      [](const Kesto& k, int i) { return k.move_finalDestination[i]; },
      [](const Kesto& k, int i) { return k.first_position[i]; },
      [](const Kesto& k) { return k.move_EndOfAnimation; },
      [](const Kesto& k) -> const fr::UiEvent& { return k.move_endEvent; },
      "a UiRect",
      [](const Kesto&, fr::GameObject& e) { return RectOf(e) != nullptr; }};
  static const Channel kScale{
      3,
      false,
      false,
      [](const Kesto&, fr::GameObject& e, int i) { return e.transform().local_scale()[i]; },
      [](Kesto&, fr::GameObject& e, int i, float v) {
        // The scale is read afresh and written back whole, so setting one component keeps what the
        // others hold by then.
        fr::Vec3 s = e.transform().local_scale();
        s[i] = v;
        e.transform().set_local_scale(s);
      },
      [](const Kesto& k, int i) { return k.scale_finalScale[i]; },
      [](const Kesto& k, int i) { return k.first_scale[i]; },
      [](const Kesto& k) { return k.scale_EndOfAnimation; },
      [](const Kesto& k) -> const fr::UiEvent& { return k.scale_endEvent; },
      nullptr,
      [](const Kesto&, fr::GameObject&) { return true; }};
  // Angles are eased as plain numbers, not along the shorter way round: a target of -90 becomes
  // 270, and a component that starts at 0 climbs towards 270.
  static const Channel kRotate{
      3, false, false,
      [](const Kesto&, fr::GameObject& e, int i) { return e.transform().euler_angles()[i]; },
      [](Kesto&, fr::GameObject& e, int i, float v) {
        fr::Vec3 a = e.transform().euler_angles();
        a[i] = v;
        e.transform().set_euler_angles(a);
      },
      // The angles read back lie in 0..360, so a target outside that range is taken modulo 360
      // (it would never be reached otherwise).
      [](const Kesto& k, int i) { return fr::repeat(k.rotate_finalRotation[i], 360.0f); },
      [](const Kesto& k, int i) { return k.first_rotation[i]; },
      [](const Kesto& k) { return k.rotate_EndOfAnimation; },
      [](const Kesto& k) -> const fr::UiEvent& { return k.rotate_endEvent; }, nullptr,
      [](const Kesto&, fr::GameObject&) { return true; }};
  // These functions use selfImage unchecked, and usable answers true because Usable settles the
  // fade case before it would ask.
  static const Channel kFade{
      1,
      true,
      false,
      [](const Kesto& k, fr::GameObject&, int) { return k.selfImage->color.a; },
      [](Kesto& k, fr::GameObject&, int, float v) { k.selfImage->color.a = v; },
      [](const Kesto& k, int) { return k.fade_finalAlpha; },
      [](const Kesto& k, int) { return k.first_alpha; },
      [](const Kesto& k) { return k.fade_endOfAnimation; },
      [](const Kesto& k) -> const fr::UiEvent& { return k.fade_endEvent; },
      nullptr,
      [](const Kesto&, fr::GameObject&) { return true; }};
  switch (style) {
    case ANIM_STYLE::MOVE:
      return kMove;
    case ANIM_STYLE::SCALE:
      return kScale;
    case ANIM_STYLE::ROTATE:
      return kRotate;
    case ANIM_STYLE::FADE:
      return kFade;
  }
  // Reached only by a value outside the enum, which is then treated as MOVE.
  return kMove;
}

void Kesto::declare(fr::Fields<Kesto>& f) {
  f.state("isPlaying", &Kesto::isPlaying)
      .field("curve", &Kesto::curve)
      .field("animationType", &Kesto::animationType)
      .field("animationT", &Kesto::animationT)
      .field("playOnAwake", &Kesto::playOnAwake)
      .field("move_finalDestination", &Kesto::move_finalDestination)
      .field("move_duration", &Kesto::move_duration)
      .field("move_EndOfAnimation", &Kesto::move_EndOfAnimation)
      .state("first_position", &Kesto::first_position)
      .field("move_endEvent", &Kesto::move_endEvent)
      .field("scale_finalScale", &Kesto::scale_finalScale)
      .field("scale_duration", &Kesto::scale_duration)
      .field("scale_EndOfAnimation", &Kesto::scale_EndOfAnimation)
      .state("first_scale", &Kesto::first_scale)
      .field("scale_endEvent", &Kesto::scale_endEvent)
      .field("rotate_finalRotation", &Kesto::rotate_finalRotation)
      .field("rotate_duration", &Kesto::rotate_duration)
      .field("rotate_EndOfAnimation", &Kesto::rotate_EndOfAnimation)
      .state("first_rotation", &Kesto::first_rotation)
      .field("rotate_endEvent", &Kesto::rotate_endEvent)
      .field("fade_finalAlpha", &Kesto::fade_finalAlpha)
      .field("fade_duration", &Kesto::fade_duration)
      .field("fade_endOfAnimation", &Kesto::fade_endOfAnimation)
      .state("first_alpha", &Kesto::first_alpha)
      .field("fade_endEvent", &Kesto::fade_endEvent);
  f.method("Play", &Kesto::Play)
      .method("ReversePlay", &Kesto::ReversePlay)
      .method("MoveUI", &Kesto::MoveUI)
      .method("ScaleUI", &Kesto::ScaleUI)
      .method("RotateUI", &Kesto::RotateUI)
      .method("FadeUI", &Kesto::FadeUI);
}

// A duration of 0 or less is an instant jump; one of more than an hour, or an alpha outside
// 0..1, is no tween of a menu.
std::string Kesto::validate() const {
  return fr::first_problem({fr::range_problem("move_duration", move_duration, -3600, 3600),
                            fr::range_problem("scale_duration", scale_duration, -3600, 3600),
                            fr::range_problem("rotate_duration", rotate_duration, -3600, 3600),
                            fr::range_problem("fade_duration", fade_duration, -3600, 3600),
                            fr::range_problem("fade_finalAlpha", fade_finalAlpha, 0, 1)});
}

void Kesto::awake() {
  isPlaying = false;
  // Without a UiRect first_position keeps its old value; Usable refuses a MOVE run on such an
  // element.
  if (fr::UiRect* rect = get_component<fr::UiRect>()) first_position = rect->anchored_position;
  first_scale = transform().local_scale();
  first_rotation = transform().euler_angles();
  const fr::Image* image = get_component<fr::Image>();
  // NaN marks that there was no image to read an alpha from, which 0 could not do, as 0 is a valid
  // alpha.
  first_alpha = image ? image->color.a : std::numeric_limits<float>::quiet_NaN();
}

void Kesto::start() {
  // Must come before Play: a fade that finds selfImage unset is refused with a logged error.
  selfImage = get_component<fr::Image>();
  if (playOnAwake) Play();
}

// Only Play and ReversePlay take the duration from the fields; the MoveUI family is given its own.
float Kesto::DurationOf(ANIM_STYLE style) const {
  switch (style) {
    case ANIM_STYLE::MOVE:
      return move_duration;
    case ANIM_STYLE::SCALE:
      return scale_duration;
    case ANIM_STYLE::ROTATE:
      return rotate_duration;
    case ANIM_STYLE::FADE:
      return fade_duration;
  }
  return 0;
}

void Kesto::Play() {
  // This also ends runs started through MoveUI and its siblings; otherwise an old run and the new
  // one could pull the same value towards different goals.
  stop_all_routines();
  start_routine(Forward(ChannelOf(animationType), &object(), DurationOf(animationType)));
}

void Kesto::ReversePlay() {
  stop_all_routines();
  start_routine(Reverse(ChannelOf(animationType), DurationOf(animationType)));
}

void Kesto::MoveUI(fr::GameObject* element, float duration) {
  start_routine(Move(element, duration));
}
void Kesto::ScaleUI(fr::GameObject* element, float duration) {
  start_routine(Scale(element, duration));
}
void Kesto::RotateUI(fr::GameObject* element, float duration) {
  start_routine(Rotate(element, duration));
}
void Kesto::FadeUI(fr::GameObject* element, float duration) {
  start_routine(Fade(element, duration));
}

fr::Routine Kesto::Move(fr::GameObject* element, float duration) {
  return Forward(ChannelOf(ANIM_STYLE::MOVE), element, duration);
}
fr::Routine Kesto::Scale(fr::GameObject* element, float duration) {
  return Forward(ChannelOf(ANIM_STYLE::SCALE), element, duration);
}
fr::Routine Kesto::Rotate(fr::GameObject* element, float duration) {
  return Forward(ChannelOf(ANIM_STYLE::ROTATE), element, duration);
}
fr::Routine Kesto::Fade(fr::GameObject*, float duration) {
  // The fade itself works on selfImage, but Forward's loops also test the element, so this object
  // stands in for the unused argument.
  return Forward(ChannelOf(ANIM_STYLE::FADE), &object(), duration);
}

bool Kesto::Approximation(fr::Vec2 a, fr::Vec2 b, float tolerance) {
  return std::hypot(a.x - b.x, a.y - b.y) < tolerance;
}
bool Kesto::Approximation(fr::Vec3 a, fr::Vec3 b, float tolerance) {
  return fr::length(a - b) < tolerance;
}
bool Kesto::Approximation(float a, float b, float tolerance) {
  return std::fabs(a - b) < tolerance;
}

// Several components are judged together by distance, not one by one: a position off by 0.008 in
// both x and y is about 0.0113 away and has not arrived yet.
bool Kesto::Arrived(const Channel& c, fr::GameObject& element, const float* goal) const {
  if (c.size == 1) return Approximation(c.get(*this, element, 0), goal[0], kArrived);
  fr::Vec3 a{0, 0, 0}, b{0, 0, 0};
  for (int i = 0; i < c.size; ++i) {
    a[i] = c.get(*this, element, i);
    b[i] = goal[i];
  }
  return c.size == 2 ? Approximation(fr::Vec2(a.x, a.y), fr::Vec2(b.x, b.y), kArrived)
                     : Approximation(a, b, kArrived);
}

// Each component starts from its present value, not from the start of the run, so the blend
// applies to what is left of the way. At a blend of 0.5, a value of 40 with goal 100 goes to 70,
// and the next step works on the remaining 30.
void Kesto::Step(const Channel& c, fr::GameObject& element, const float* goal, float duration,
                 float& localDuration) {
  // With a physics step of 0.02 this adds 0.01 a frame, so a duration of 0.5 takes 50 frames to
  // bring the progress to 1.
  localDuration += world().time().fixed_delta_time * 0.5f;
  // A duration of 0 or less is an instant jump.
  const float f = duration > 0 ? curve.evaluate(localDuration / duration) : 1.0f;
  for (int i = 0; i < c.size; ++i) {
    c.set(*this, element, i, fr::smooth_step(c.get(*this, element, i), goal[i], f));
  }
}

// Sets the goal exactly, removing the remainder that Arrived tolerates, so repeated legs do not
// add up small errors.
void Kesto::Place(const Channel& c, fr::GameObject& element, const float* goal) {
  for (int i = 0; i < c.size; ++i)
    c.set(*this, element, i, goal[i]);
}

bool Kesto::Usable(const Channel& c, fr::GameObject* element) {
  if (c.fade) {
    if (selfImage) return true;
    fr::log_error(kFadeWithoutImage);
    return false;
  }
  if (element && c.usable(*this, *element)) return true;
  // needs is appended only for an element that exists but fails usable, so a channel whose usable
  // can answer false must set needs; appending a null pointer to a string is undefined.
  fr::log_warning(std::string("Kesto on ") + object().path() + ": the element " +
                  (element ? element->path() + " has no " + c.needs : std::string("is missing")));
  return false;
}

fr::Routine Kesto::Forward(const Channel& c, fr::GameObject* element_object, float duration) {
  isPlaying = true;
  float localDuration = 0;
  if (!Usable(c, element_object)) co_return;
  // The run sleeps between frames and the element may be gone when it wakes, so it is held by a
  // Ref that is tested again after each wait.
  const fr::Ref<fr::GameObject> element(element_object);
  float target[3], first[3];
  for (int i = 0; i < c.size; ++i) {
    // Goals are copied once, from this component's fields whatever element is given, so later
    // changes to those fields do not affect a run under way. The curve is still read at every
    // step.
    target[i] = c.target(*this, i);
    first[i] = c.first(*this, i);
  }
  if (animationT == ANIM_TYPE::ONE_TIME) {
    while (element && (c.fade ? static_cast<bool>(selfImage) : true)) {
      // Tested before the first step, so a run that has no duration or already stands at its
      // target ends without waiting a frame.
      if (duration <= 0 || Arrived(c, *element, target)) {
        Place(c, *element, target);
        if (c.ends(*this)) fr::invoke(c.event(*this));
        isPlaying = false;
        co_return;
      }
      Step(c, *element, target, duration, localDuration);
      co_await fr::next_frame();
    }
    co_return;
  }
  // Out to the target and back to the start, for ever. Each leg takes at least one frame, so a
  // target next to the start (or no duration) swings once per frame instead of freezing it.
  while (element && (c.fade ? static_cast<bool>(selfImage) : true)) {
    // Target first, then start. With a duration of 0 the value is placed at the target, waits a
    // frame, is placed at the start and waits again.
    for (const float* goal :
         {static_cast<const float*>(target), static_cast<const float*>(first)}) {
      bool waited = false;
      while (element && duration > 0 && !Arrived(c, *element, goal)) {
        Step(c, *element, goal, duration, localDuration);
        co_await fr::next_frame();
        waited = true;
      }
      if (!element || (c.fade && !selfImage)) co_return;
      Place(c, *element, goal);
      // Each leg begins the curve anew; with the progress carried over, the way back would set off
      // at the blend the last leg ended with.
      localDuration = 0;
      // Compares the array addresses, not the values, so the returning leg is recognised even when
      // target and start are equal.
      if (goal == first && c.loop_notice && c.ends(*this)) fr::invoke(c.event(*this));
      if (!waited) co_await fr::next_frame();
    }
  }
}

// Makes a single trip whatever animationT says, always on this object, and fires no end event.
fr::Routine Kesto::Reverse(const Channel& c, float duration) {
  if (!Usable(c, &object())) co_return;
  float first[3];
  for (int i = 0; i < c.size; ++i)
    first[i] = c.first(*this, i);
  float localDuration = 0;
  fr::GameObject& element = object();
  while (duration > 0 && !Arrived(c, element, first)) {
    Step(c, element, first, duration, localDuration);
    co_await fr::next_frame();
    // The image may have gone during the wait, and the next Arrived or Place would read through
    // it.
    if (c.fade && !selfImage) co_return;
  }
  // With a duration of 0 or less the loop is skipped and this alone puts the value back, in the
  // same frame.
  Place(c, element, first);
}

}  // namespace Quarlen::Kesto

// The virtual input: bindings, the frame roll-over and the read-out of axes and buttons.
#include <cmath>

#include "platform/input.h"

#include "engine/input/scripted_input.h"

namespace fr {

namespace {

// axis() and axis_raw() answer these two names from mouse_delta_ before they look in axes_, so a
// binding stored under either name does not change what they return.
constexpr std::string_view kMouseX = "Mouse X";
constexpr std::string_view kMouseY = "Mouse Y";
// Turns pixels into axis units: a move of 30 pixels in one frame reads as 3.0. The result is not
// clamped to -1..1 as the bound axes are.
constexpr float kMousePixelScale = 0.1f;

bool is_mouse_axis(std::string_view name) {
  return name == kMouseX || name == kMouseY;
}

// Virtual axes and gamepad axes keep their value until the next set, and mouse moves are summed,
// so a single NaN or infinity would stick or spread. It counts as 0 instead.
float finite_or_zero(float v) {
  return std::isfinite(v) ? v : 0.0f;
}

bool is_end(TouchPhase p) {
  return p == TouchPhase::ended || p == TouchPhase::canceled;
}

// Starts the event that a setter hands to the listener. The setter then fills in the members its
// kind uses and reports it before applying the input.
InputEvent feed(InputEvent::Kind kind, std::string name = {}) {
  InputEvent e;
  e.kind = kind;
  e.name = std::move(name);
  return e;
}

using Kind = InputEvent::Kind;

}  // namespace

// Replaces the binding only: the virtual value and the smoothed value of an axis that already
// exists carry on under the new binding.
void Input::define_axis(const std::string& name, AxisBinding binding) {
  axes_[name].binding = std::move(binding);
}

void Input::define_button(const std::string& name, ButtonBinding binding) {
  buttons_[name].binding = std::move(binding);
}

bool Input::has_axis(std::string_view name) const {
  return is_mouse_axis(name) || axes_.find(name) != axes_.end();
}

bool Input::has_button(std::string_view name) const {
  return buttons_.find(name) != buttons_.end();
}

// A mouse axis that was also defined by hand is skipped in the loop, so each name is listed once,
// with the two mouse axes last.
std::vector<std::string> Input::axis_names() const {
  std::vector<std::string> names;
  for (const auto& [name, a] : axes_)
    if (!is_mouse_axis(name)) names.push_back(name);
  names.emplace_back(kMouseX);
  names.emplace_back(kMouseY);
  return names;
}

std::vector<std::string> Input::button_names() const {
  std::vector<std::string> names;
  for (const auto& [name, b] : buttons_)
    names.push_back(name);
  return names;
}

// Returns null for an undefined name, which normally includes the mouse axes although has_axis()
// accepts them. The pointer refers to the stored entry, so a later define_axis() of that name
// changes what it shows.
const AxisBinding* Input::axis_binding(std::string_view name) const {
  const auto it = axes_.find(name);
  return it == axes_.end() ? nullptr : &it->second.binding;
}

const ButtonBinding* Input::button_binding(std::string_view name) const {
  const auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second.binding;
}

// A key that has had no event yet has no entry and counts as up; the lookup does not add one.
bool Input::key_held(std::string_view key) const {
  const auto it = keys_.find(key);
  return it != keys_.end() && it->second.now();
}

bool Input::gamepad_button_held(std::string_view button) const {
  const auto it = gamepad_buttons_.find(button);
  return it != gamepad_buttons_.end() && it->second;
}

// The source furthest from 0 wins; sources are not added. With a virtual value of 0.5 and a pad at
// -0.6 the result is -0.6. On a tie the earlier source stays: a positive key (1) beats a pad at
// -1.
float Input::raw_value(const Axis& a) const {
  if (a.binding.emote && emote_released()) return 0;
  float best = a.virtual_value;
  bool positive = false, negative = false;
  for (const auto& k : a.binding.positive_keys)
    positive = positive || key_held(k);
  for (const auto& k : a.binding.negative_keys)
    negative = negative || key_held(k);
  // Several keys on one side count once, and opposite sides cancel to 0, which leaves the virtual
  // value or the pad to decide.
  const float keys = (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
  if (std::fabs(keys) > std::fabs(best)) best = keys;
  if (!a.binding.gamepad_axis.empty()) {
    const auto it = gamepad_axes_.find(a.binding.gamepad_axis);
    if (it != gamepad_axes_.end()) {
      const float pad = a.binding.invert_gamepad ? -it->second : it->second;
      if (std::fabs(pad) > std::fabs(best)) best = pad;
    }
  }
  // A virtual value or pad value may have been set outside the range, for example 2, so the limit
  // is applied here at the end.
  return clamp(best, -1.0f, 1.0f);
}

// Looks at all emote axes together: one held key, one non-zero virtual value or one pushed stick
// on any of them keeps every emote axis live. Only when all are let go do raw_value() and
// smoothed_value() return 0 for them, which hides the small drift of a resting stick.
bool Input::emote_released() const {
  if (emote_stick_held_) return false;
  for (const auto& [name, a] : axes_) {
    if (!a.binding.emote) continue;
    if (a.virtual_value != 0) return false;
    for (const auto& k : a.binding.positive_keys)
      if (key_held(k)) return false;
    for (const auto& k : a.binding.negative_keys)
      if (key_held(k)) return false;
    if (!a.binding.gamepad_axis.empty()) {
      const auto it = gamepad_axes_.find(a.binding.gamepad_axis);
      if (it != gamepad_axes_.end() && std::fabs(it->second) >= kEmotePadCentre) return false;
    }
  }
  return true;
}

// Computes the value without storing it, so axis() gives the same answer however often it is read
// while the input stays the same. begin_frame() stores it once per frame. With sensitivity 3, a
// frame of 0.1 s, a stored 0 and a raw 1, the result is 0.3.
float Input::smoothed_value(const Axis& a) const {
  // Returning here skips the smoothing, so a released emote axis drops to 0 at once instead of
  // easing back.
  if (a.binding.emote && emote_released()) return 0;
  const float raw = raw_value(a);
  // Written as a negation so that a NaN sensitivity, like 0, means no smoothing.
  if (!(a.binding.sensitivity > 0)) return raw;
  float from = a.smoothed;
  // A change of direction starts from 0 rather than unwinding the old value: from 0.8 towards -1
  // with a step of 0.2 gives -0.2, not 0.6.
  if (raw != 0 && from != 0 && (raw > 0) != (from > 0)) from = 0;
  return move_towards(from, raw, a.binding.sensitivity * dt_);
}

float Input::axis(std::string_view name) const {
  if (name == kMouseX) return mouse_delta_.x * kMousePixelScale;
  if (name == kMouseY) return mouse_delta_.y * kMousePixelScale;
  const auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : smoothed_value(it->second);
}

float Input::axis_raw(std::string_view name) const {
  if (name == kMouseX) return mouse_delta_.x * kMousePixelScale;
  if (name == kMouseY) return mouse_delta_.y * kMousePixelScale;
  const auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : raw_value(it->second);
}

// A button is the union of its virtual state, its keys and its pad buttons, worked out anew on
// each call.
bool Input::button_held(const Button& b) const {
  if (b.state.now()) return true;
  for (const auto& k : b.binding.keys)
    if (key_held(k)) return true;
  for (const auto& g : b.binding.gamepad_buttons)
    if (gamepad_button_held(g)) return true;
  return false;
}

bool Input::button(std::string_view name) const {
  const auto it = buttons_.find(name);
  return it != buttons_.end() && button_held(it->second);
}

// The edge belongs to the combined button: pressing a second bound key while the first is held is
// no new press. begin_frame() sets was, so the answer stays true for the rest of the frame while
// the button is held.
bool Input::button_down(std::string_view name) const {
  const auto it = buttons_.find(name);
  return it != buttons_.end() && button_held(it->second) && !it->second.was;
}

bool Input::button_up(std::string_view name) const {
  const auto it = buttons_.find(name);
  return it != buttons_.end() && !button_held(it->second) && it->second.was;
}

bool Input::key(std::string_view name) const {
  return key_held(name);
}

bool Input::key_down(std::string_view name) const {
  const auto it = keys_.find(name);
  return it != keys_.end() && it->second.now() && !it->second.was;
}

// Looks at keys only; mouse buttons, gamepad buttons and virtual buttons do not count.
bool Input::any_key_down() const {
  for (const auto& [name, k] : keys_) {
    if (k.now() && !k.was) return true;
  }
  return false;
}

bool Input::key_up(std::string_view name) const {
  const auto it = keys_.find(name);
  return it != keys_.end() && !it->second.now() && it->second.was;
}

bool Input::mouse_button(int index) const {
  return index >= 0 && index < 3 && mouse_[index].now();
}

bool Input::mouse_button_down(int index) const {
  return index >= 0 && index < 3 && mouse_[index].now() && !mouse_[index].was;
}

bool Input::mouse_button_up(int index) const {
  return index >= 0 && index < 3 && !mouse_[index].now() && mouse_[index].was;
}

// Letting go of something that went down in this very frame keeps it held until the frame ends,
// so that a quick tap within one slow frame still reads as a press.
void Input::release(State& s) {
  if (s.held && !s.was) s.pulse = true;
  s.held = false;
}

// was has to be taken before the pulse is cleared. A tap then counts as held in the frame that
// ends, and the next frame can report its release.
void Input::roll_over(State& s) {
  s.was = s.now();
  s.pulse = false;
}

// The listener hears the value as given and even for an unknown name; only the stored value is
// filtered.
void Input::set_virtual_axis(const std::string& name, float value) {
  if (listening()) {
    InputEvent e = feed(Kind::axis, name);
    e.value = value;
    heard(e);
  }
  const auto it = axes_.find(name);
  if (it != axes_.end()) it->second.virtual_value = finite_or_zero(value);
}

void Input::set_virtual_button(const std::string& name, bool held) {
  if (listening()) heard(feed(held ? Kind::hold : Kind::release, name));
  const auto it = buttons_.find(name);
  if (it == buttons_.end()) return;
  if (held)
    it->second.state.held = true;
  else
    release(it->second.state);
}

// Sets the pulse and leaves held alone, so the button goes down for this frame and drops at the
// next roll-over unless it is also held.
void Input::press_virtual_button(const std::string& name) {
  if (listening()) heard(feed(Kind::press, name));
  const auto it = buttons_.find(name);
  if (it != buttons_.end()) it->second.state.pulse = true;
}

// The key needs no binding: its entry is made on first use. Only a press marks the keyboard as the
// last device; a release does not.
void Input::set_key(const std::string& key, bool held) {
  if (listening()) heard(feed(held ? Kind::key_hold : Kind::key_release, key));
  State& s = keys_[key];
  if (held) {
    s.held = true;
    last_device_ = InputDevice::keyboard;
  } else {
    release(s);
  }
}

void Input::press_key(const std::string& key) {
  if (listening()) heard(feed(Kind::key, key));
  keys_[key].pulse = true;
  last_device_ = InputDevice::keyboard;
}

void Input::set_gamepad_axis(const std::string& axis, float value) {
  if (listening()) {
    InputEvent e = feed(Kind::gamepad_axis, axis);
    e.value = value;
    heard(e);
  }
  gamepad_axes_[axis] = finite_or_zero(value);
  // Small stick movement must not take the last device away from the keyboard or touch, so the
  // push has to exceed a threshold.
  if (std::abs(gamepad_axes_[axis]) > kDevicePadPush) last_device_ = InputDevice::gamepad;
}

void Input::set_gamepad_button(const std::string& button, bool held) {
  if (listening()) {
    InputEvent e = feed(Kind::gamepad_button, button);
    e.down = held;
    heard(e);
  }
  gamepad_buttons_[button] = held;
  if (held) last_device_ = InputDevice::gamepad;
}

// Moves add up until begin_frame() clears them: (3, 0) and then (2, 1) in one frame give (5, 1).
void Input::add_mouse_delta(Vec2 pixels) {
  if (listening()) {
    InputEvent e = feed(Kind::mouse);
    e.vector = pixels;
    heard(e);
  }
  mouse_delta_ += Vec2(finite_or_zero(pixels.x), finite_or_zero(pixels.y));
}

void Input::set_mouse_position(Vec2 pixels) {
  if (listening()) {
    InputEvent e = feed(Kind::mouse_position);
    e.vector = pixels;
    heard(e);
  }
  mouse_position_ = pixels;
}

void Input::set_mouse_button(int index, bool held) {
  if (listening()) {
    InputEvent e = feed(Kind::mouse_button);
    e.index = index;
    e.down = held;
    heard(e);
  }
  if (index < 0 || index >= 3) return;
  if (held)
    mouse_[index].held = true;
  else
    release(mouse_[index]);
}

// Reporting is kept apart from apply_touch() because begin_frame() calls that again for touches
// held over; the listener would otherwise hear them twice.
void Input::touch_event(int id, TouchPhase phase, Vec2 position) {
  if (listening()) {
    InputEvent e = feed(Kind::touch);
    e.index = id;
    e.phase = phase;
    e.vector = position;
    heard(e);
  }
  apply_touch(id, phase, position);
}

// Lets each begin and each end show for a whole frame by holding back events that would overwrite
// them. A tap that begins and ends in frame 5 shows began in frame 5, ended in frame 6, and is
// gone in frame 7.
void Input::apply_touch(int id, TouchPhase phase, Vec2 position) {
  // Events of a touch wait behind the ones already held over, in order.
  for (const PendingTouch& p : pending_touches_) {
    if (p.id == id) {
      pending_touches_.push_back({id, phase, position});
      return;
    }
  }
  Touch* t = nullptr;
  for (Touch& candidate : touches_)
    if (candidate.id == id) t = &candidate;

  if (!t) {
    // A touch we have not seen begin starts now; the end of one we never saw is dropped.
    if (!is_end(phase)) {
      touches_.push_back({id, position, {0, 0}, TouchPhase::began});
      touch_seen_ = true;
      last_device_ = InputDevice::touch;
    }
    return;
  }
  if (is_end(t->phase)) {
    // The id is reused by a new finger after an end in this frame: the new touch starts next
    // frame so that the end stays visible for a whole frame.
    if (!is_end(phase)) pending_touches_.push_back({id, phase, position});
    return;
  }
  // The begin has not been seen for a full frame yet, so the end waits for the next one.
  if (is_end(phase) && t->phase == TouchPhase::began) {
    pending_touches_.push_back({id, phase, position});
    return;
  }
  if (phase == TouchPhase::began) {
    // A second begin for a live touch: the end in between was missed.
    *t = {id, position, {0, 0}, TouchPhase::began};
    return;
  }
  if (t->phase == TouchPhase::began) {
    // A new touch has no movement yet: its delta stays 0 for its first frame.
    t->position = position;
    return;
  }
  // The delta sums all moves of the frame, so it has to be taken before the position is
  // overwritten: 10 to 14 to 15 gives 5.
  t->delta += position - t->position;
  t->position = position;
  // The touch did move earlier in this frame, so a later stationary report does not hide it.
  if (phase == TouchPhase::stationary && t->phase == TouchPhase::moved) return;
  t->phase = phase;
}

void Input::set_screen_size(Vec2 size) {
  if (listening()) {
    InputEvent e = feed(Kind::screen);
    e.vector = size;
    heard(e);
  }
  screen_size_ = size;
}

void Input::set_screen_dpi(float dpi) {
  // Unlike the other setters this one drops a bad value, NaN included, before the listener hears
  // it.
  if (!(dpi > 0)) return;
  if (listening()) {
    InputEvent e = feed(Kind::dpi);
    e.value = dpi;
    heard(e);
  }
  screen_dpi_ = dpi;
}

void Input::set_focused(bool focused) {
  if (listening()) {
    InputEvent e = feed(Kind::focus);
    e.down = focused;
    heard(e);
  }
  focused_ = focused;
}

void Input::set_listener(std::function<void(const InputEvent&)> listener) {
  listener_ = std::move(listener);
}

// Closes the previous frame and opens the next. Input for the new frame has to come after this
// call: a press made just before it is rolled into was and does not show as a new press.
void Input::begin_frame(float unscaled_dt) {
  sampling_ = true;
  // Smoothing comes first, while the old dt_, the keys and the pulses still stand, so the stored
  // value is the one axis() gave at the end of the frame.
  for (auto& [name, a] : axes_)
    a.smoothed = smoothed_value(a);
  // Every "was" is taken before any press is released: key presses feed buttons and axes.
  for (auto& [name, b] : buttons_)
    b.was = button_held(b);
  for (auto& [name, b] : buttons_)
    roll_over(b.state);
  for (auto& [name, k] : keys_)
    roll_over(k);
  for (State& m : mouse_)
    roll_over(m);
  mouse_delta_ = {0, 0};

  std::erase_if(touches_, [](const Touch& t) { return is_end(t.phase); });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::stationary;
    t.delta = {0, 0};
  }
  // apply_touch() holds an event back while its id is in pending_touches_, and may add to that
  // list again. Replaying from a second list leaves the first one empty at the start and unchanged
  // by the iteration.
  applying_touches_.swap(pending_touches_);
  for (const PendingTouch& p : applying_touches_)
    apply_touch(p.id, p.phase, p.position);
  applying_touches_.clear();

  // Set last, since the smoothing above needs the previous value. A negative, NaN or infinite time
  // counts as 0, which gives the smoothing no step.
  dt_ = std::isfinite(unscaled_dt) && unscaled_dt > 0 ? unscaled_dt : 0.0f;
}

}  // namespace fr

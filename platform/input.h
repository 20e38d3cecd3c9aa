// The virtual input: named axes (raw and smoothed) and buttons (held, went down this frame), fed
// by keyboard and gamepad bindings, the on-screen controls or a scripted input file. Touches, the
// mouse, keys and the cursor lock are available as well.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace fr {

struct InputEvent;  // one feeding call as data (engine/input/scripted_input.h)

enum class TouchPhase { began, moved, stationary, ended, canceled };

// The kind of device a player works the game with.
enum class InputDevice { none, keyboard, gamepad, touch };

struct Touch {
  int id = 0;
  Vec2 position{0, 0};  // screen pixels, origin bottom left
  Vec2 delta{0, 0};     // movement since the last frame
  TouchPhase phase = TouchPhase::began;
};

// Keys, gamepad controls and a smoothing rate for one named axis, as assets/project.json gives
// them.
struct AxisBinding {
  std::vector<std::string> positive_keys;
  std::vector<std::string> negative_keys;
  std::string gamepad_axis;  // e.g. "LeftX"; empty for none
  bool invert_gamepad = false;
  float sensitivity = 3;  // smoothed value moves towards raw by this much per second
  // One of the emote stick's axes: its sources keep the emote released flag (see Input).
  bool emote = false;
};

struct ButtonBinding {
  std::vector<std::string> keys;
  std::vector<std::string> gamepad_buttons;
};

// Key names ("A".."Z", "Alpha0".."Alpha9", "Space", "LeftShift", "RightShift", "LeftControl",
// "Up", "Down", "Left", "Right", "Escape", "Return", "Tab", "Backspace", "F1".."F12") and gamepad
// control names ("LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight"; buttons
// "A", "B", "X", "Y", "LeftShoulder", "RightShoulder", "Back", "Start", "LeftStick",
// "RightStick", "DPadUp", "DPadDown", "DPadLeft", "DPadRight"). They do not depend on the window
// library; the window maps its own codes to them.
bool is_key_name(std::string_view name);
bool is_gamepad_axis_name(std::string_view name);
bool is_gamepad_button_name(std::string_view name);
const std::vector<std::string>& key_names();

// The frame, as the world drives it:
//   1. begin_frame(unscaled_dt) once, before anything of the frame is fed;
//   2. the feeding calls (window events, on-screen controls, scripted input), in any order;
//   3. the behaviours read.
// Feeding takes effect at once, so what step 2 feeds is seen by the behaviours of the same frame.
// begin_frame() closes the previous frame: it remembers every button's, key's and mouse button's
// held state (a button went down when it is held now and was not at the end of the previous
// frame), releases the one-frame presses of the previous frame, clears the mouse movement, drops
// the touches that ended and makes the others stationary, and commits the axis smoothing.
//
// Axes. The raw value is whichever source has the largest magnitude: the virtual value (joystick,
// script), the keys (+1 while a positive key is held, -1 for a negative one, 0 for both) and the
// gamepad axis (inverted with invert_gamepad); clamped to [-1, 1]. The smoothed value moves
// towards raw by sensitivity x dt each frame and first snaps to 0 when raw has the opposite sign
// (a non-positive sensitivity follows raw at once). It is worked out when read, from the value
// the previous frame ended with and the current raw value, so a late feed is still seen.
// "Mouse X" and "Mouse Y" are always defined: both raw and smoothed are this frame's mouse
// movement in pixels x 0.1 (positive right and up), unbounded.
//
// Names that were never defined read 0 or false; has_axis()/has_button() tell them apart.
class Input {
 public:
  // Bindings. A name must be defined before the game reads it. Defining a name again replaces its
  // binding and keeps its state.
  void define_axis(const std::string& name, AxisBinding binding = {});
  void define_button(const std::string& name, ButtonBinding binding = {});
  bool has_axis(std::string_view name) const;
  bool has_button(std::string_view name) const;
  std::vector<std::string> axis_names() const;  // with "Mouse X" and "Mouse Y"
  std::vector<std::string> button_names() const;
  const AxisBinding* axis_binding(std::string_view name) const;  // null when not defined
  const ButtonBinding* button_binding(std::string_view name) const;

  // What behaviours read.
  float axis(std::string_view name) const;        // smoothed
  float axis_raw(std::string_view name) const;    // -1..1 (look axes: pixels scaled, unbounded)
  bool button(std::string_view name) const;       // held
  bool button_down(std::string_view name) const;  // went down this frame
  bool button_up(std::string_view name) const;    // went up this frame
  bool key(std::string_view name) const;
  bool key_down(std::string_view name) const;
  bool key_up(std::string_view name) const;
  bool any_key_down() const;  // some key went down this frame
  const std::vector<Touch>& touches() const { return touches_; }
  int touch_count() const { return static_cast<int>(touches_.size()); }
  // Whether any touch has begun since the start: a desktop with a touch screen in use.
  bool touch_seen() const { return touch_seen_; }
  Vec2 mouse_position() const { return mouse_position_; }
  Vec2 mouse_delta() const { return mouse_delta_; }  // pixels this frame, positive right and up
  bool mouse_button(int index) const;                // 0 left, 1 right, 2 middle
  bool mouse_button_down(int index) const;
  bool mouse_button_up(int index) const;
  Vec2 screen_size() const { return screen_size_; }
  // The screen's pixel density in dots per inch (the display's own figure natively, the device
  // pixel ratio on a web page, `--dpi` for tests); 160 until a window tells, one pixel per dp.
  float screen_dpi() const { return screen_dpi_; }
  // Pixels per dp (a density-independent pixel, 1/160 inch).
  float pixels_per_dp() const { return screen_dpi_ / kDpPerInch; }
  static constexpr float kDpPerInch = 160;
  // Whether the game's window has the keyboard focus and is shown (a page that is not hidden).
  bool focused() const { return focused_; }
  // The device the player used last: a key going down, a gamepad button going down or a gamepad
  // stick pushed past kDevicePadPush, a touch beginning. The mouse and the virtual input (the
  // on-screen controls, scripts) do not count; none until one of those three is used.
  InputDevice last_device() const { return last_device_; }
  static constexpr float kDevicePadPush = 0.5f;

  bool cursor_locked = false;
  bool cursor_visible = true;

  // The emote released flag: clear while anything pushes the emote stick's axes (the on-screen
  // emote stick is held, a script or the stick feeds a value, a key is held, the gamepad stick is
  // off its centre), set once all of them are back. While it is set the emote axes read 0, so a
  // slowly returning smoothed value cannot select or play an emote on its own.
  bool emote_released() const;
  // By the on-screen emote stick: a finger holds it.
  void set_emote_stick_held(bool held) { emote_stick_held_ = held; }
  // A gamepad stick closer to its centre than this counts as let go.
  static constexpr float kEmotePadCentre = 0.2f;

  // Feeding, by the window, the on-screen controls or the scripted input; seen at once. Feeding an
  // undefined axis or button does nothing. A key, button or mouse button that goes down and up
  // within one frame is held for that frame and released in the next, so the press is not lost.
  void set_virtual_axis(const std::string& name, float value);  // joystick, script
  void set_virtual_button(const std::string& name, bool held);
  void press_virtual_button(const std::string& name);  // held this frame, released in the next
  void set_key(const std::string& key, bool held);
  void press_key(const std::string& key);  // held this frame, released in the next
  void set_gamepad_axis(const std::string& axis, float value);
  void set_gamepad_button(const std::string& button, bool held);
  void add_mouse_delta(Vec2 pixels);  // positive right and up
  void set_mouse_position(Vec2 pixels);
  void set_mouse_button(int index, bool held);
  // A touch that begins is listed with phase began; moved and stationary update it; ended and
  // canceled mark it, and it is removed at the next begin_frame(). A touch keeps the phase began
  // for its first frame: an end in that frame, or a new touch with the id of one that ended this
  // frame, takes effect at the next begin_frame().
  void touch_event(int id, TouchPhase phase, Vec2 position);
  void set_screen_size(Vec2 size);
  void set_screen_dpi(float dpi);  // ignored unless greater than 0
  void set_focused(bool focused);

  // Start of a frame, before its feeding (see above).
  void begin_frame(float unscaled_dt);

  // Engine side, for recording a session. From begin_frame() until end_sampling() the devices and
  // scripts feed the frame, and every feeding call of that time is also handed to the listener:
  // the input that came from outside the game. What is fed later in the frame (the on-screen
  // controls) follows from it and is not handed on. An empty listener stops the listening.
  void set_listener(std::function<void(const InputEvent&)> listener);
  void end_sampling() { sampling_ = false; }

 private:
  struct Axis {
    AxisBinding binding;
    float virtual_value = 0;
    float smoothed = 0;  // where the previous frame left the smoothed value
  };
  struct State {
    bool held = false;
    bool pulse = false;  // a press that holds it for the rest of this frame
    bool was = false;    // held at the end of the previous frame
    bool now() const { return held || pulse; }
  };
  struct Button {
    ButtonBinding binding;
    State state;  // the virtual (on-screen, script) part
    bool was = false;
  };
  struct PendingTouch {
    int id;
    TouchPhase phase;
    Vec2 position;
  };

  float raw_value(const Axis& a) const;
  float smoothed_value(const Axis& a) const;
  bool button_held(const Button& b) const;
  bool key_held(std::string_view key) const;
  bool gamepad_button_held(std::string_view button) const;
  static void release(State& s);
  static void roll_over(State& s);
  void apply_touch(int id, TouchPhase phase, Vec2 position);
  bool listening() const { return sampling_ && listener_; }
  void heard(const InputEvent& e) const { listener_(e); }

  std::map<std::string, Axis, std::less<>> axes_;
  std::map<std::string, Button, std::less<>> buttons_;
  std::map<std::string, State, std::less<>> keys_;
  std::map<std::string, float, std::less<>> gamepad_axes_;
  std::map<std::string, bool, std::less<>> gamepad_buttons_;
  std::vector<Touch> touches_;
  bool touch_seen_ = false;
  std::vector<PendingTouch> pending_touches_;  // held over to the next frame
  std::vector<PendingTouch> applying_touches_;
  Vec2 mouse_delta_{0, 0};
  Vec2 mouse_position_{0, 0};
  State mouse_[3];
  Vec2 screen_size_{1920, 1080};
  float screen_dpi_ = kDpPerInch;
  bool focused_ = true;
  InputDevice last_device_ = InputDevice::none;
  float dt_ = 0;  // unscaled time of the current frame
  std::function<void(const InputEvent&)> listener_;
  bool sampling_ = false;
  bool emote_stick_held_ = false;
};

}  // namespace fr

// The virtual input: named axes (raw and smoothed) and buttons (held, went down this frame), fed
// by keyboard and gamepad bindings, the on-screen controls or a scripted input file. Touches, the
// mouse, keys and the cursor lock are available as well.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace fr {

enum class TouchPhase { began, moved, stationary, ended, canceled };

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
};

struct ButtonBinding {
  std::vector<std::string> keys;
  std::vector<std::string> gamepad_buttons;
};

class Input {
 public:
  // Bindings. A name must be defined before the game reads it.
  void define_axis(const std::string& name, AxisBinding binding = {});
  void define_button(const std::string& name, ButtonBinding binding = {});
  bool has_axis(std::string_view name) const;
  bool has_button(std::string_view name) const;
  std::vector<std::string> axis_names() const;
  std::vector<std::string> button_names() const;

  // What behaviours read.
  float axis(std::string_view name) const;      // smoothed
  float axis_raw(std::string_view name) const;  // -1..1 (look axes: pixels scaled, unbounded)
  bool button(std::string_view name) const;      // held
  bool button_down(std::string_view name) const; // went down this frame
  bool button_up(std::string_view name) const;   // went up this frame
  bool key(std::string_view name) const;
  bool key_down(std::string_view name) const;
  const std::vector<Touch>& touches() const { return touches_; }
  int touch_count() const { return static_cast<int>(touches_.size()); }
  Vec2 mouse_position() const { return mouse_position_; }
  bool mouse_button(int index) const;
  bool mouse_button_down(int index) const;
  Vec2 screen_size() const { return screen_size_; }

  bool cursor_locked = false;
  bool cursor_visible = true;

  // The emote stick's released flag: set when its finger leaves, kept until the next press.
  bool emote_released = true;

  // Feeding, by the window, the on-screen controls or the scripted input. Values set here are
  // seen from the next begin_frame() on.
  void set_virtual_axis(const std::string& name, float value);  // joystick, script
  void set_virtual_button(const std::string& name, bool held);
  void press_virtual_button(const std::string& name);  // down this frame, up in the next
  void set_key(const std::string& key, bool held);
  void press_key(const std::string& key);
  void set_gamepad_axis(const std::string& axis, float value);
  void set_gamepad_button(const std::string& button, bool held);
  void add_mouse_delta(Vec2 pixels);
  void set_mouse_position(Vec2 pixels);
  void set_mouse_button(int index, bool held);
  void touch_event(int id, TouchPhase phase, Vec2 position);
  void set_screen_size(Vec2 size) { screen_size_ = size; }

  // Start of a frame: applies what was fed, works out the went-down flags, smooths the axes.
  void begin_frame(float unscaled_dt);

 private:
  struct Axis {
    AxisBinding binding;
    float virtual_value = 0;
    float raw = 0;
    float smoothed = 0;
  };
  struct Button {
    ButtonBinding binding;
    bool virtual_held = false;
    int pulse = 0;  // frames a press still holds the button
    bool held = false;
    bool was_held = false;
  };
  struct State {
    bool held = false;
    int pulse = 0;
    bool now = false;
    bool was = false;
  };
  struct PendingTouch {
    int id;
    TouchPhase phase;
    Vec2 position;
  };
  bool key_held_now(const std::string& key) const;
  bool gamepad_button_held(const std::string& button) const;

  std::map<std::string, Axis, std::less<>> axes_;
  std::map<std::string, Button, std::less<>> buttons_;
  std::map<std::string, State, std::less<>> keys_;
  std::map<std::string, float, std::less<>> gamepad_axes_;
  std::map<std::string, bool, std::less<>> gamepad_buttons_;
  std::vector<Touch> touches_;
  std::vector<PendingTouch> pending_touches_;
  Vec2 mouse_delta_pending_{0, 0};
  Vec2 mouse_delta_{0, 0};
  Vec2 mouse_position_{0, 0};
  bool mouse_held_[3]{};
  bool mouse_pending_[3]{};
  bool mouse_was_[3]{};
  Vec2 screen_size_{1920, 1080};
};

}  // namespace fr

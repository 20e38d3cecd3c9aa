// Scripted input for headless runs and tests (`--input FILE`), and the recorder that writes a
// played session in the same format (`--record FILE`).
//
// The file is {"events": [EVENT, ...]}; every event has a game time "t" in seconds and one kind:
//   {"axis": NAME, "value": v}            virtual axis value, kept until changed
//   {"press": BUTTON}                     held in that frame, released in the next
//   {"hold": BUTTON} / {"release": BUTTON}
//   {"key": KEY}                          held in that frame, released in the next
//   {"key_hold": KEY} / {"key_release": KEY}
//   {"touch": ID, "phase": "began"|"moved"|"stationary"|"ended"|"canceled", "pos": [x, y]}
//   {"mouse": [dx, dy]}                   mouse movement in pixels in that frame
//   {"mouse_button": 0..2, "down": bool}
// An event takes effect in the first frame whose game time is at or after t (within 1e-6 s, so
// summed frame times that fall just short still count).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/input.h"

namespace fr {

struct InputEvent {
  enum class Kind {
    axis,
    press,
    hold,
    release,
    key,
    key_hold,
    key_release,
    touch,
    mouse,
    mouse_button
  };
  double t = 0;
  Kind kind = Kind::axis;
  std::string name;  // axis, button or key
  float value = 0;   // axis value
  int index = 0;     // touch id or mouse button
  TouchPhase phase = TouchPhase::began;
  Vec2 vector{0, 0};  // touch position or mouse movement
  bool down = false;  // mouse button

  nlohmann::ordered_json to_json() const;  // "t" first, as written by hand
  void feed(Input& in) const;
};

class ScriptedInput {
 public:
  static constexpr double kTimeTolerance = 1e-6;

  // Throws std::runtime_error naming the file, and the event ("events[3]") for an unknown axis,
  // button or key name, a missing or ill-typed field, or an unknown event kind. Names are checked
  // against the axes and buttons defined on `bindings`.
  static ScriptedInput load(const std::string& path, const Input& bindings);
  static ScriptedInput parse(const nlohmann::json& doc, const Input& bindings,
                             const std::string& file);

  // Feeds every event due at game_time that earlier calls have not fed. Call once per frame after
  // Input::begin_frame().
  void apply(double game_time, Input& in);
  bool finished() const { return next_ == events_.size(); }
  const std::vector<InputEvent>& events() const { return events_; }

 private:
  std::vector<InputEvent> events_;  // sorted by t, stable
  size_t next_ = 0;
};

// Watches the Input frame by frame and writes what changed as a scripted input file: axis raw
// values, buttons and keys going down and up (as hold/release), mouse buttons, touches that began,
// moved or ended, and mouse movement. The mouse position is not recorded.
class InputRecorder {
 public:
  // Call once per frame after all input of the frame has been fed.
  void record(double game_time, const Input& in);
  std::string to_text() const;               // one event per line
  bool save(const std::string& path) const;  // false when the file could not be written
  const std::vector<InputEvent>& events() const { return events_; }

 private:
  std::vector<InputEvent> events_;
  bool started_ = false;
  std::vector<std::pair<std::string, float>> axes_;
  std::vector<std::pair<std::string, bool>> buttons_;
  std::vector<bool> keys_;  // by index in key_names()
  bool mouse_[3]{};
};

}  // namespace fr

// Scripted input for headless runs and tests (`--input FILE`), and the recorder that writes a
// played session in the same format (`--record FILE`).
//
// The file is {"events": [EVENT, ...]}; every event has a game time "t" in seconds, or a frame
// number "frame" (1 is the first frame), and one kind:
//   {"axis": NAME, "value": v}            virtual axis value, kept until changed
//   {"press": BUTTON}                     held in that frame, released in the next
//   {"hold": BUTTON} / {"release": BUTTON}
//   {"key": KEY}                          held in that frame, released in the next
//   {"key_hold": KEY} / {"key_release": KEY}
//   {"gamepad_axis": NAME, "value": v} / {"gamepad_button": NAME, "down": bool}
//   {"touch": ID, "phase": "began"|"moved"|"stationary"|"ended"|"canceled", "pos": [x, y]}
//   {"mouse": [dx, dy]}                   mouse movement in pixels in that frame
//   {"mouse_position": [x, y]}            where the pointer is, in pixels from the bottom left
//   {"mouse_button": 0..2, "down": bool}
//   {"screen": [width, height]}           the window's size in pixels
// An event with "t" takes effect in the first frame whose game time is at or after t (within
// 1e-6 s, so summed frame times that fall just short still count); one with "frame" in that
// frame. In one frame the timed events come first, then the framed ones, each in file order.
//
// A recording also says what the run needs to play the same again: "seed" (the random source),
// "mobile" (behaving as on a phone), "skip_intro" (scenes start without their opening), "trial"
// (the time-trial route the city started on, when it did), "frames"
// (how many frames were recorded) and their frame times, "dt" when all were the same or
// "frame_times" (one per frame) when they were not, and "store": the settings store's values as
// the run began (the game's variant counters as well as the graphics settings), which a replay
// plays from instead of the data folder's settings file.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/world.h"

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
    gamepad_axis,
    gamepad_button,
    touch,
    mouse,
    mouse_position,
    mouse_button,
    screen,
    dpi,
    focus
  };
  double t = 0;
  uint64_t frame = 0;  // when not 0, the event belongs to this frame and t is not used
  Kind kind = Kind::axis;
  std::string name;  // axis, button, key or gamepad control
  float value = 0;   // axis value, screen density
  int index = 0;     // touch id or mouse button
  TouchPhase phase = TouchPhase::began;
  Vec2 vector{0, 0};  // touch position, mouse movement or position, screen size
  bool down = false;  // mouse or gamepad button; for focus, whether the game has it

  nlohmann::ordered_json to_json() const;  // "t" or "frame" first, as written by hand
  void feed(Input& in) const;
};

// What a recording says about the run it came from (all absent in a hand-written script).
struct RecordedRun {
  std::optional<uint64_t> seed;
  std::optional<bool> mobile;
  std::optional<bool> skip_intro;
  std::optional<std::string> trial;
  std::vector<float> frame_times;  // one per recorded frame; empty when not recorded
  std::optional<std::map<std::string, int>> store;  // the settings store at the start

  // Throws std::runtime_error naming the file and the field when one is ill-formed.
  static RecordedRun parse(const nlohmann::json& doc, const std::string& file);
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
  // The file's JSON, with a clear error when it cannot be read or is not JSON.
  static nlohmann::json read(const std::string& path);

  // Feeds every event due in this frame (by game time or by frame number) that earlier calls have
  // not fed. Call once per frame after Input::begin_frame().
  void apply(double game_time, uint64_t frame, Input& in);
  bool finished() const { return next_timed_ == timed_.size() && next_framed_ == framed_.size(); }
  // Every event, the timed ones first.
  std::vector<InputEvent> events() const;

 private:
  std::vector<InputEvent> timed_;   // sorted by t, stable
  std::vector<InputEvent> framed_;  // sorted by frame, stable
  size_t next_timed_ = 0;
  size_t next_framed_ = 0;
};

// Feeds a scripted input to its world, in the frame's input step.
class ScriptPlayer : public Service {
 public:
  explicit ScriptPlayer(ScriptedInput script) : script_(std::move(script)) {}
  void sample_input(World& w) override;

 private:
  ScriptedInput script_;
};

// Records what the input system of a world is fed from outside the game, call by call and frame
// by frame (see Input::set_listener), with each frame's time, the seed, and the world's mobile and
// skip-intro settings and its settings store's values as they are when the recorder is made.
// Fed back by a ScriptPlayer in the same frames, it gives the input system the same state in
// every frame; the on-screen controls then follow from it as they did.
class InputRecorder : public Service {
 public:
  InputRecorder(World& world, uint64_t seed);
  ~InputRecorder() override;
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  void after_input(World& w) override;  // closes the frame: its events and its time
  std::string to_text() const;          // one event per line
  // False, with the reason in why, when the file could not be written.
  bool save(const std::string& path, std::string* why = nullptr) const;
  const std::vector<InputEvent>& events() const { return events_; }

 private:
  void heard(const InputEvent& e);

  World& world_;
  std::vector<InputEvent> events_;
  size_t open_ = 0;  // events of the frame being sampled start here
  std::vector<float> frame_times_;
  uint64_t seed_;
  bool mobile_;
  bool skip_intro_;
  std::string trial_;
  std::map<std::string, int> store_;
  std::optional<Vec2> screen_, mouse_position_;  // last recorded, to leave out repeats
  std::optional<Vec2> dpi_, focus_;
};

}  // namespace fr

// Reading, replaying and recording scripted input files.
#include "engine/input/scripted_input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "engine/scene_io/json_number.h"
#include "platform/files.h"

namespace fr {

namespace {

using nlohmann::json;
using Kind = InputEvent::Kind;

// Ties an event kind to the JSON field that marks it. The same table serves reading and writing,
// so what to_json() writes is found again by EventParser::parse().
struct KindName {
  Kind kind;
  const char* name;
};
// A new kind needs a row here, a case in EventParser::parse(), in to_json() and in feed(), and its
// name in the message for unknown kinds.
constexpr KindName kKinds[] = {
    {Kind::axis, "axis"},
    {Kind::press, "press"},
    {Kind::hold, "hold"},
    {Kind::release, "release"},
    {Kind::key, "key"},
    {Kind::key_hold, "key_hold"},
    {Kind::key_release, "key_release"},
    {Kind::gamepad_axis, "gamepad_axis"},
    {Kind::gamepad_button, "gamepad_button"},
    {Kind::touch, "touch"},
    {Kind::mouse, "mouse"},
    {Kind::mouse_position, "mouse_position"},
    {Kind::mouse_button, "mouse_button"},
    {Kind::screen, "screen"},
    {Kind::dpi, "dpi"},
    {Kind::focus, "focus"},
};

const char* kind_name(Kind k) {
  for (const auto& e : kKinds)
    if (e.kind == k) return e.name;
  return "";
}

struct PhaseName {
  TouchPhase phase;
  const char* name;
};
// Used in both directions, like the table of kinds: the parser looks up the phase by its text,
// to_json() the text by its phase.
constexpr PhaseName kPhases[] = {{TouchPhase::began, "began"},
                                 {TouchPhase::moved, "moved"},
                                 {TouchPhase::stationary, "stationary"},
                                 {TouchPhase::ended, "ended"},
                                 {TouchPhase::canceled, "canceled"}};

const char* phase_name(TouchPhase p) {
  for (const auto& e : kPhases)
    if (e.phase == p) return e.name;
  return "";
}

// Checks one event and turns it into an InputEvent. It keeps references to the file name and the
// bindings, so it must not outlive them; ScriptedInput::parse() makes a new one for each event.
// The helpers below either return a checked value or throw through fail().
struct EventParser {
  const std::string& file;
  const Input& bindings;
  std::string where;  // "events[3]"

  // Puts the place in front of the message, as in "run.json: events[3]: missing field "value"".
  // Being noreturn, it lets the callers go on as if the check had passed.
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(file + ": " + where + ": " + what);
  }
  // The presence check has to come first: operator[] on a const json object has undefined
  // behaviour for an absent key. The reference points into the event, not to a copy.
  const json& field(const json& e, const char* name) const {
    if (!e.contains(name)) fail(std::string("missing field \"") + name + "\"");
    return e[name];
  }
  // Returns a double so that "t" keeps its precision; the cases that need a float narrow it
  // themselves.
  double number(const json& e, const char* name) const {
    const json& v = field(e, name);
    if (!v.is_number() || !std::isfinite(v.get<double>()))
      fail(std::string("\"") + name + "\" must be a number");
    return v.get<double>();
  }
  std::string string(const json& e, const char* name) const {
    const json& v = field(e, name);
    if (!v.is_string()) fail(std::string("\"") + name + "\" must be a string");
    return v.get<std::string>();
  }
  Vec2 pair(const json& e, const char* name) const {
    const json& v = field(e, name);
    // An empty problem text means the element fits a float. The array test and the size test come
    // first because the others index the array.
    if (!v.is_array() || v.size() != 2 || !float_problem(v[0]).empty() ||
        !float_problem(v[1]).empty())
      fail(std::string("\"") + name + "\" must be a pair of numbers [x, y]");
    return {v[0].get<float>(), v[1].get<float>()};
  }
  bool boolean(const json& e, const char* name) const {
    const json& v = field(e, name);
    if (!v.is_boolean()) fail(std::string("\"") + name + "\" must be true or false");
    return v.get<bool>();
  }
  // Checked against the range before it becomes an int, so that no number wraps into it.
  int integer(const json& e, const char* name, int min, int max) const {
    const json& v = field(e, name);
    if (!integer_problem(v, min, max).empty()) {
      fail(std::string("\"") + name + "\" must be an integer from " + std::to_string(min) + " to " +
           std::to_string(max) + ", got " + v.dump());
    }
    return v.get<int>();
  }

  // Finds the kind, then the time, then the fields of that kind, and last refuses whatever is left
  // over. For example {"t": 1.5, "axis": "Horizontal", "value": -1} becomes an axis event at 1.5 s
  // with the value -1, provided the axis is bound.
  InputEvent parse(const json& e) const {
    if (!e.is_object()) fail("an event must be an object");
    InputEvent ev;
    const char* kind = nullptr;
    // The loop does not stop at the first match, since it has to notice a second kind in the same
    // event.
    for (const auto& k : kKinds) {
      if (!e.contains(k.name)) continue;
      if (kind)
        fail(std::string("more than one event kind (\"") + kind + "\" and \"" + k.name + "\")");
      kind = k.name;
      ev.kind = k.kind;
    }
    if (!kind)
      fail(
          "unknown event kind (expected one of axis, press, hold, release, key, "
          "key_hold, key_release, gamepad_axis, gamepad_button, touch, mouse, mouse_position, "
          "mouse_button, screen, dpi, focus)");
    // Remembers which time field is in use for the list of allowed fields. With neither present it
    // is "t", and the error names that field as missing.
    const char* when = e.contains("frame") ? "frame" : "t";
    if (e.contains("frame") && e.contains("t")) fail("give \"t\" or \"frame\", not both");
    if (e.contains("frame")) {
      const json& f = e["frame"];
      // Frame 0 is refused because a frame of 0 marks an event timed by "t", both in to_json() and
      // when ScriptedInput::parse() sorts events into its two lists.
      if (!integer_problem(f, 1, INT64_MAX).empty())
        fail("\"frame\" must be a frame number from 1 on");
      ev.frame = f.get<uint64_t>();
    } else {
      ev.t = number(e, "t");
      if (ev.t < 0) fail("\"t\" must not be negative");
    }

    // Starts with the two fields each event has; the cases add their own. The views point to
    // string literals, so they stay valid.
    std::vector<std::string_view> allowed{when, kind};
    switch (ev.kind) {
      case Kind::axis:
        ev.name = string(e, "axis");
        // has_axis() accepts the mouse axes, but they are computed from mouse movement and a
        // virtual value would have no effect on them. Scripts move the mouse with "mouse" events.
        if (!bindings.has_axis(ev.name) || ev.name == "Mouse X" || ev.name == "Mouse Y")
          fail("unknown axis \"" + ev.name + "\"");
        ev.value = static_cast<float>(number(e, "value"));
        allowed.push_back("value");
        break;
      case Kind::press:
      case Kind::hold:
      case Kind::release:
        // The field that marks the kind also holds the name, so one branch serves press, hold and
        // release.
        ev.name = string(e, kind);
        if (!bindings.has_button(ev.name)) fail("unknown button \"" + ev.name + "\"");
        break;
      case Kind::key:
      case Kind::key_hold:
      case Kind::key_release:
        ev.name = string(e, kind);
        // A key only has to exist, not to be bound, since game code can read keys directly through
        // Input::key().
        if (!is_key_name(ev.name)) fail("unknown key \"" + ev.name + "\"");
        break;
      case Kind::touch: {
        ev.index = integer(e, "touch", 0, INT32_MAX);
        const std::string phase = string(e, "phase");
        bool found = false;
        for (const auto& p : kPhases) {
          if (phase == p.name) {
            ev.phase = p.phase;
            found = true;
          }
        }
        if (!found) fail("unknown touch phase \"" + phase + "\"");
        ev.vector = pair(e, "pos");
        allowed.push_back("phase");
        allowed.push_back("pos");
        break;
      }
      case Kind::gamepad_axis:
        ev.name = string(e, kind);
        if (!is_gamepad_axis_name(ev.name)) fail("unknown gamepad axis \"" + ev.name + "\"");
        ev.value = static_cast<float>(number(e, "value"));
        allowed.push_back("value");
        break;
      case Kind::gamepad_button:
        ev.name = string(e, kind);
        if (!is_gamepad_button_name(ev.name)) fail("unknown gamepad button \"" + ev.name + "\"");
        ev.down = boolean(e, "down");
        allowed.push_back("down");
        break;
      case Kind::mouse:
      case Kind::mouse_position:
        ev.vector = pair(e, kind);
        break;
      case Kind::mouse_button:
        // Matches the three mouse buttons that Input keeps; it would ignore any other index.
        ev.index = integer(e, "mouse_button", 0, 2);
        ev.down = boolean(e, "down");
        allowed.push_back("down");
        break;
      case Kind::screen:
        ev.vector = pair(e, "screen");
        // Zero is allowed. The negated form also refuses NaN.
        if (!(ev.vector.x >= 0 && ev.vector.y >= 0)) fail("\"screen\" must not be negative");
        break;
      case Kind::dpi:
        ev.value = static_cast<float>(number(e, "dpi"));
        // Tested after the narrowing to float: a tiny number such as 1e-60 becomes 0 there and is
        // refused, where Input::set_screen_dpi() would drop it silently.
        if (!(ev.value > 0)) fail("\"dpi\" must be greater than 0");
        break;
      case Kind::focus:
        ev.down = boolean(e, "focus");
        break;
    }
    // Catches misspelled fields and fields that belong to another kind: {"frame": 1, "press":
    // "Jump", "value": 1} fails on "value" instead of ignoring it.
    for (const auto& [name, value] : e.items()) {
      if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
        fail("unknown field \"" + name + "\"");
    }
    return ev;
  }
};

}  // namespace

// The reverse of EventParser::parse(): each case writes just the fields that the parser allows for
// that kind, because one extra field would make the file unreadable. The ordered json keeps the
// time field in front.
nlohmann::ordered_json InputEvent::to_json() const {
  nlohmann::ordered_json e;
  if (frame)
    e["frame"] = frame;
  else
    e["t"] = t;
  switch (kind) {
    case Kind::axis:
    case Kind::gamepad_axis:
      e[kind_name(kind)] = name;
      e["value"] = value;
      break;
    case Kind::gamepad_button:
      e["gamepad_button"] = name;
      e["down"] = down;
      break;
    case Kind::press:
    case Kind::hold:
    case Kind::release:
    case Kind::key:
    case Kind::key_hold:
    case Kind::key_release:
      e[kind_name(kind)] = name;
      break;
    case Kind::touch:
      e["touch"] = index;
      e["phase"] = phase_name(phase);
      // A list of two numbers becomes a JSON array, the form that EventParser::pair() expects.
      e["pos"] = {vector.x, vector.y};
      break;
    case Kind::mouse:
    case Kind::mouse_position:
    case Kind::screen:
      e[kind_name(kind)] = {vector.x, vector.y};
      break;
    case Kind::mouse_button:
      e["mouse_button"] = index;
      e["down"] = down;
      break;
    case Kind::dpi:
      e["dpi"] = value;
      break;
    case Kind::focus:
      e["focus"] = down;
      break;
  }
  return e;
}

// Goes through the public setters, so a replayed event takes the same path as live input and a
// listener on the same Input hears it too.
void InputEvent::feed(Input& in) const {
  switch (kind) {
    case Kind::axis:
      in.set_virtual_axis(name, value);
      break;
    case Kind::press:
      in.press_virtual_button(name);
      break;
    case Kind::hold:
      in.set_virtual_button(name, true);
      break;
    case Kind::release:
      in.set_virtual_button(name, false);
      break;
    case Kind::key:
      in.press_key(name);
      break;
    case Kind::key_hold:
      in.set_key(name, true);
      break;
    case Kind::key_release:
      in.set_key(name, false);
      break;
    case Kind::gamepad_axis:
      in.set_gamepad_axis(name, value);
      break;
    case Kind::gamepad_button:
      in.set_gamepad_button(name, down);
      break;
    case Kind::touch:
      in.touch_event(index, phase, vector);
      break;
    case Kind::mouse:
      in.add_mouse_delta(vector);
      break;
    case Kind::mouse_position:
      in.set_mouse_position(vector);
      break;
    case Kind::mouse_button:
      in.set_mouse_button(index, down);
      break;
    case Kind::screen:
      in.set_screen_size(vector);
      break;
    case Kind::dpi:
      in.set_screen_dpi(value);
      break;
    case Kind::focus:
      in.set_focused(down);
      break;
  }
}

json ScriptedInput::read(const std::string& path) {
  std::string why;
  const auto text = read_text_file(path, kMaxDataFileBytes, &why);
  if (!text) throw std::runtime_error(path + ": cannot read the scripted input file: " + why);
  // With exceptions turned off the parser returns a discarded value for bad text, which lets the
  // error below name the file.
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded()) throw std::runtime_error(path + ": not valid JSON");
  return doc;
}

ScriptedInput ScriptedInput::load(const std::string& path, const Input& bindings) {
  return parse(read(path), bindings, path);
}

// Reads the fields that describe the run and leaves the events alone. A field that is absent keeps
// its default, and a document that is no object gives a default run. Unknown fields pass here;
// ScriptedInput::parse() refuses them.
RecordedRun RecordedRun::parse(const json& doc, const std::string& file) {
  RecordedRun run;
  if (!doc.is_object()) return run;
  auto fail = [&](const std::string& what) { throw std::runtime_error(file + ": " + what); };
  if (doc.contains("seed")) {
    // The second test lets in seeds above INT64_MAX, such as 18446744073709551615, which the json
    // library holds as unsigned. A seed of -1 fails both tests.
    if (!integer_problem(doc["seed"], 0, INT64_MAX).empty() && !doc["seed"].is_number_unsigned())
      fail("\"seed\" must be a whole number");
    run.seed = doc["seed"].get<uint64_t>();
  }
  for (auto [name, flag] : {std::pair{"mobile", &run.mobile}, {"skip_intro", &run.skip_intro}}) {
    if (!doc.contains(name)) continue;
    if (!doc[name].is_boolean()) fail(std::string("\"") + name + "\" must be true or false");
    *flag = doc[name].get<bool>();
  }
  if (doc.contains("trial")) {
    if (!doc["trial"].is_string()) fail("\"trial\" must be a route's name");
    run.trial = doc["trial"].get<std::string>();
  }
  if (doc.contains("store")) {
    const json& store = doc["store"];
    if (!store.is_object()) fail("\"store\" must be an object of whole numbers by key");
    // Made even when the object has no entries, so an empty store can be told from a file without
    // one.
    run.store.emplace();
    for (const auto& [key, value] : store.items()) {
      if (!integer_problem(value, INT32_MIN, INT32_MAX).empty())
        fail("\"store\": \"" + key + "\" must be a whole number that fits an int");
      (*run.store)[key] = value.get<int>();
    }
  }
  auto frame_time = [&](const json& v, const std::string& what) {
    // The type is checked before get<float>(), which throws its own error for a value that is no
    // number. 0.016 and 1 pass; 0 and 1.5 do not.
    if (!float_problem(v).empty() || !(v.get<float>() > 0 && v.get<float>() <= 1))
      fail(what + " must be a number of seconds in (0, 1]");
    return v.get<float>();
  };
  const bool fixed = doc.contains("dt"), listed = doc.contains("frame_times");
  if (fixed && listed) fail("give \"dt\" or \"frame_times\", not both");
  // Any one of the three fields brings in the whole rule: "frames" gives the count and exactly one
  // of "dt" and "frame_times" gives the lengths. {"frames": 3, "dt": 0.02} becomes three frame
  // times of 0.02.
  if (fixed || listed || doc.contains("frames")) {
    // The upper limit is tested before the count is used, so it also bounds the memory taken for
    // the frame times.
    if (!doc.contains("frames") || !integer_problem(doc["frames"], 0, 10'000'000).empty())
      fail("\"frames\" must be the number of recorded frames");
    const size_t frames = doc["frames"].get<size_t>();
    if (fixed) {
      run.frame_times.assign(frames, frame_time(doc["dt"], "\"dt\""));
    } else if (listed) {
      const json& times = doc["frame_times"];
      // The size has to match before the loop below indexes the array by frame number.
      if (!times.is_array() || times.size() != frames)
        fail("\"frame_times\" must list one frame time for each of the " + std::to_string(frames) +
             " frames");
      for (size_t i = 0; i < frames; ++i)
        run.frame_times.push_back(
            frame_time(times[i], "\"frame_times\"[" + std::to_string(i) + "]"));
    } else {
      fail("\"frames\" needs \"dt\" or \"frame_times\"");
    }
  }
  return run;
}

// Checks the top-level field names first, then the run fields, then each event, and finally sorts
// the events into play order. Any problem throws, so no partly read script is returned.
ScriptedInput ScriptedInput::parse(const json& doc, const Input& bindings,
                                   const std::string& file) {
  if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
    throw std::runtime_error(file + ": expected an object with an \"events\" array");
  // Has to hold each field that RecordedRun::parse() reads, plus "events"; a field added there and
  // not here makes files that use it fail.
  static constexpr std::string_view kFields[] = {
      "events", "seed", "mobile", "skip_intro", "frames", "frame_times", "dt", "store", "trial"};
  for (const auto& [name, value] : doc.items()) {
    if (std::find(std::begin(kFields), std::end(kFields), name) == std::end(kFields))
      throw std::runtime_error(file + ": unknown field \"" + name + "\"");
  }
  // Used here only for its frame times, to check the events against the length of the recording;
  // the seed and the other settings are not kept in the script.
  const RecordedRun run = RecordedRun::parse(doc, file);
  // A recording plays its frames and no more: an event it holds for later is never played.
  const bool recorded = doc.contains("frames");
  // Summed as a double to keep the rounding error small over many frames. The comparison below
  // allows kTimeTolerance for the rest.
  double recorded_time = 0;
  for (float dt : run.frame_times)
    recorded_time += dt;
  ScriptedInput script;
  const json& events = doc["events"];
  for (size_t i = 0; i < events.size(); ++i) {
    const EventParser parser{file, bindings, "events[" + std::to_string(i) + "]"};
    InputEvent e = parser.parse(events[i]);
    // Frames count from 1, so with 120 frame times an event in frame 120 is accepted and one in
    // frame 121 is refused.
    if (recorded && e.frame > run.frame_times.size()) {
      parser.fail("frame " + std::to_string(e.frame) + " is after the last recorded frame (" +
                  std::to_string(run.frame_times.size()) + ")");
    }
    if (recorded && !e.frame && e.t > recorded_time + kTimeTolerance) {
      parser.fail("\"t\" " + std::to_string(e.t) + " is after the end of the recorded frames (" +
                  std::to_string(recorded_time) + " s)");
    }
    (e.frame ? script.framed_ : script.timed_).push_back(std::move(e));
  }
  // The sort must be stable, because events of the same moment depend on their order in the file:
  // key_hold then key_release is a tap, while the reverse leaves the key held.
  std::stable_sort(script.timed_.begin(), script.timed_.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
  std::stable_sort(script.framed_.begin(), script.framed_.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  return script;
}

// Feeds all events that have come due since the last call. The two positions only move forward, so
// each event is fed once, and one whose frame or time was passed over arrives late rather than
// being lost. An event at 0.5 s with calls at 0.4 and 0.6 is fed at 0.6. Timed events go before
// framed ones.
void ScriptedInput::apply(double game_time, uint64_t frame, Input& in) {
  while (next_timed_ < timed_.size() && timed_[next_timed_].t <= game_time + kTimeTolerance)
    timed_[next_timed_++].feed(in);
  while (next_framed_ < framed_.size() && framed_[next_framed_].frame <= frame)
    framed_[next_framed_++].feed(in);
}

// Lists all timed events and then all framed ones, including those already fed; the two groups are
// not merged by time.
std::vector<InputEvent> ScriptedInput::events() const {
  std::vector<InputEvent> all = timed_;
  all.insert(all.end(), framed_.begin(), framed_.end());
  return all;
}

// Events with "t" follow the game time, events with "frame" the frame number, so both are passed
// on.
void ScriptPlayer::sample_input(World& w) {
  script_.apply(w.time().time, w.time().frame_count, w.input());
}

// Takes the seed from the caller and the other starting conditions from the world, so that
// to_text() can write them as the head of the recording.
InputRecorder::InputRecorder(World& world, uint64_t seed)
    : world_(world),
      seed_(seed),
      mobile_(world.app().mobile),
      skip_intro_(world.app().skip_intro),
      trial_(world.app().trial),
      store_(world.settings().values()) {
  // The callback holds this, so the recorder has to stay at its address while it listens. It takes
  // the place of any listener set before.
  world.input().set_listener([this](const InputEvent& e) { heard(e); });
}

// Without this the input would go on calling a destroyed recorder. The world therefore has to
// outlive the recorder.
InputRecorder::~InputRecorder() {
  world_.input().set_listener({});
}

// Stores the events as they come in, without a frame number; after_input() adds that once the
// input of the frame is complete.
void InputRecorder::heard(const InputEvent& e) {
  // A repeated screen size or pointer position changes nothing; the window reports both often.
  std::optional<Vec2>* last = e.kind == Kind::screen           ? &screen_
                              : e.kind == Kind::mouse_position ? &mouse_position_
                                                               : nullptr;
  if (last) {
    // An empty optional equals no vector, so the first report is always recorded.
    if (*last == e.vector) return;
    *last = e.vector;
  }
  if (e.kind == Kind::dpi || e.kind == Kind::focus) {
    // Packs both kinds into one vector so they can share the comparison. Each kind has its own
    // remembered state, and the component it does not use stays the same from one report to the
    // next.
    const Vec2 state(e.value, e.down ? 1.0f : 0.0f);
    std::optional<Vec2>& seen = e.kind == Kind::dpi ? dpi_ : focus_;
    if (seen == state) return;
    seen = state;
  }
  events_.push_back(e);
}

// Has to run once per frame, after the input has been fed. Events from open_ on arrived since the
// last call: with open_ at 3 and 5 events stored, events 3 and 4 get this frame number and open_
// becomes 5. The reader refuses a frame number above the count of frame times, so recording has to
// begin with frame 1.
void InputRecorder::after_input(World& w) {
  const uint64_t frame = w.time().frame_count;
  for (size_t i = open_; i < events_.size(); ++i)
    events_[i].frame = frame;
  open_ = events_.size();
  frame_times_.push_back(w.time().unscaled_delta_time);
}

// Writes the head as one json object, then reopens its text to add the events one per line. Only
// events before open_ are written, since later ones have no frame number yet.
std::string InputRecorder::to_text() const {
  nlohmann::ordered_json head;
  head["seed"] = seed_;
  head["mobile"] = mobile_;
  head["skip_intro"] = skip_intro_;
  if (!trial_.empty()) head["trial"] = trial_;
  head["store"] = store_;
  head["frames"] = frame_times_.size();
  // Compares exactly, so that "dt" replaces the list only if it gives back the very same frame
  // times.
  const bool fixed = std::all_of(frame_times_.begin(), frame_times_.end(),
                                 [&](float dt) { return dt == frame_times_.front(); });
  // all_of() is true for an empty list, so the emptiness test guards front(). A recording without
  // frames writes an empty "frame_times", which the reader accepts for 0 frames.
  if (fixed && !frame_times_.empty())
    head["dt"] = frame_times_.front();
  else
    head["frame_times"] = frame_times_;
  std::string text = head.dump();
  text.pop_back();  // the closing brace: the events follow, one per line
  text += ", \"events\": [";
  for (size_t i = 0; i < open_; ++i) {
    text += i ? ",\n  " : "\n  ";
    text += events_[i].to_json().dump();
  }
  text += "\n]}\n";
  return text;
}

bool InputRecorder::save(const std::string& path, std::string* why) const {
  return write_file_atomic(path, to_text(), why);
}

}  // namespace fr

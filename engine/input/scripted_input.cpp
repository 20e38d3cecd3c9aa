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

struct KindName {
  Kind kind;
  const char* name;
};
constexpr KindName kKinds[] = {
    {Kind::axis, "axis"},
    {Kind::press, "press"},
    {Kind::hold, "hold"},
    {Kind::release, "release"},
    {Kind::key, "key"},
    {Kind::key_hold, "key_hold"},
    {Kind::key_release, "key_release"},
    {Kind::touch, "touch"},
    {Kind::mouse, "mouse"},
    {Kind::mouse_button, "mouse_button"},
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

struct EventParser {
  const std::string& file;
  const Input& bindings;
  std::string where;  // "events[3]"

  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(file + ": " + where + ": " + what);
  }
  const json& field(const json& e, const char* name) const {
    if (!e.contains(name)) fail(std::string("missing field \"") + name + "\"");
    return e[name];
  }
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
    if (!v.is_array() || v.size() != 2 || !float_problem(v[0]).empty() ||
        !float_problem(v[1]).empty())
      fail(std::string("\"") + name + "\" must be a pair of numbers [x, y]");
    return {v[0].get<float>(), v[1].get<float>()};
  }
  int integer(const json& e, const char* name) const {
    const json& v = field(e, name);
    if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
      fail(std::string("\"") + name + "\" must be an integer");
    return v.get<int>();
  }

  InputEvent parse(const json& e) const {
    if (!e.is_object()) fail("an event must be an object");
    InputEvent ev;
    const char* kind = nullptr;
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
          "key_hold, key_release, touch, mouse, mouse_button)");
    ev.t = number(e, "t");
    if (ev.t < 0) fail("\"t\" must not be negative");

    std::vector<std::string_view> allowed{"t", kind};
    switch (ev.kind) {
      case Kind::axis:
        ev.name = string(e, "axis");
        if (!bindings.has_axis(ev.name) || ev.name == "Mouse X" || ev.name == "Mouse Y")
          fail("unknown axis \"" + ev.name + "\"");
        ev.value = static_cast<float>(number(e, "value"));
        allowed.push_back("value");
        break;
      case Kind::press:
      case Kind::hold:
      case Kind::release:
        ev.name = string(e, kind);
        if (!bindings.has_button(ev.name)) fail("unknown button \"" + ev.name + "\"");
        break;
      case Kind::key:
      case Kind::key_hold:
      case Kind::key_release:
        ev.name = string(e, kind);
        if (!is_key_name(ev.name)) fail("unknown key \"" + ev.name + "\"");
        break;
      case Kind::touch: {
        ev.index = integer(e, "touch");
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
      case Kind::mouse:
        ev.vector = pair(e, "mouse");
        break;
      case Kind::mouse_button: {
        ev.index = integer(e, "mouse_button");
        if (ev.index < 0 || ev.index > 2) fail("\"mouse_button\" must be 0, 1 or 2");
        const json& down = field(e, "down");
        if (!down.is_boolean()) fail("\"down\" must be true or false");
        ev.down = down.get<bool>();
        allowed.push_back("down");
        break;
      }
    }
    for (const auto& [name, value] : e.items()) {
      if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
        fail("unknown field \"" + name + "\"");
    }
    return ev;
  }
};

}  // namespace

nlohmann::ordered_json InputEvent::to_json() const {
  nlohmann::ordered_json e = {{"t", t}};
  switch (kind) {
    case Kind::axis:
      e["axis"] = name;
      e["value"] = value;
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
      e["pos"] = {vector.x, vector.y};
      break;
    case Kind::mouse:
      e["mouse"] = {vector.x, vector.y};
      break;
    case Kind::mouse_button:
      e["mouse_button"] = index;
      e["down"] = down;
      break;
  }
  return e;
}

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
    case Kind::touch:
      in.touch_event(index, phase, vector);
      break;
    case Kind::mouse:
      in.add_mouse_delta(vector);
      break;
    case Kind::mouse_button:
      in.set_mouse_button(index, down);
      break;
  }
}

ScriptedInput ScriptedInput::load(const std::string& path, const Input& bindings) {
  std::string why;
  const auto text = read_text_file(path, kMaxDataFileBytes, &why);
  if (!text) throw std::runtime_error(path + ": cannot read the scripted input file: " + why);
  const json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded()) throw std::runtime_error(path + ": not valid JSON");
  return parse(doc, bindings, path);
}

ScriptedInput ScriptedInput::parse(const json& doc, const Input& bindings,
                                   const std::string& file) {
  if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
    throw std::runtime_error(file + ": expected an object with an \"events\" array");
  for (const auto& [name, value] : doc.items()) {
    if (name != "events") throw std::runtime_error(file + ": unknown field \"" + name + "\"");
  }
  ScriptedInput script;
  const json& events = doc["events"];
  script.events_.reserve(events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    const EventParser parser{file, bindings, "events[" + std::to_string(i) + "]"};
    script.events_.push_back(parser.parse(events[i]));
  }
  std::stable_sort(script.events_.begin(), script.events_.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.t < b.t; });
  return script;
}

void ScriptedInput::apply(double game_time, Input& in) {
  while (next_ < events_.size() && events_[next_].t <= game_time + kTimeTolerance)
    events_[next_++].feed(in);
}

void InputRecorder::record(double game_time, const Input& in) {
  if (!started_) {
    // The bindings do not change during a session; the names are taken once.
    for (const auto& name : in.axis_names())
      if (name != "Mouse X" && name != "Mouse Y") axes_.emplace_back(name, 0.0f);
    for (const auto& name : in.button_names())
      buttons_.emplace_back(name, false);
    keys_.assign(key_names().size(), false);
    started_ = true;
  }
  InputEvent e;
  e.t = game_time;
  for (auto& [name, last] : axes_) {
    const float v = in.axis_raw(name);
    if (v == last) continue;
    last = v;
    e.kind = Kind::axis;
    e.name = name;
    e.value = v;
    events_.push_back(e);
  }
  for (auto& [name, last] : buttons_) {
    const bool held = in.button(name);
    if (held == last) continue;
    last = held;
    e.kind = held ? Kind::hold : Kind::release;
    e.name = name;
    events_.push_back(e);
  }
  const auto& keys = key_names();
  for (size_t i = 0; i < keys.size(); ++i) {
    const bool held = in.key(keys[i]);
    if (held == keys_[i]) continue;
    keys_[i] = held;
    e.kind = held ? Kind::key_hold : Kind::key_release;
    e.name = keys[i];
    events_.push_back(e);
  }
  e.name.clear();
  for (int b = 0; b < 3; ++b) {
    const bool held = in.mouse_button(b);
    if (held == mouse_[b]) continue;
    mouse_[b] = held;
    e.kind = Kind::mouse_button;
    e.index = b;
    e.down = held;
    events_.push_back(e);
  }
  for (const Touch& t : in.touches()) {
    if (t.phase == TouchPhase::stationary) continue;
    e.kind = Kind::touch;
    e.index = t.id;
    e.phase = t.phase;
    e.vector = t.position;
    events_.push_back(e);
  }
  if (in.mouse_delta() != Vec2(0, 0)) {
    e.kind = Kind::mouse;
    e.vector = in.mouse_delta();
    events_.push_back(e);
  }
}

std::string InputRecorder::to_text() const {
  std::string text = "{\"events\": [";
  for (size_t i = 0; i < events_.size(); ++i) {
    text += i ? ",\n  " : "\n  ";
    text += events_[i].to_json().dump();
  }
  text += "\n]}\n";
  return text;
}

bool InputRecorder::save(const std::string& path) const {
  return write_file_atomic(path, to_text());
}

}  // namespace fr

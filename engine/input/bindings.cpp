// Loading of the input bindings; strict, so that a typo in a key name is found at start-up.
#include "engine/input/bindings.h"

#include <stdexcept>

namespace fr {

namespace {

using nlohmann::json;

// Turns the "input" object of the project file into axis and button definitions, or throws at the
// first problem found. load_input_bindings walks the section and hands each entry to parse_axis or
// parse_button, which check it with the helpers of Context. A field path grows on the way down, so
// an error deep inside still names its place. The results wait in two local lists and reach the
// Input only after the last check. Context refers to the caller's file name and must not outlive
// it.
struct Context {
  const std::string& file;
  [[noreturn]] void fail(const std::string& field, const std::string& what) const {
    throw std::runtime_error(file + ": " + field + ": " + what);
  }
  const json& object(const json& j, const std::string& field) const {
    if (!j.is_object()) fail(field, "expected an object");
    return j;
  }
  // Expects an object, so callers run object() first. The path of the stray field goes into the
  // error, as in "input.buttons.Jump.keys2".
  void only_fields(const json& j, const std::string& field,
                   std::initializer_list<std::string_view> known) const {
    for (const auto& [name, value] : j.items()) {
      bool ok = false;
      for (std::string_view k : known)
        ok = ok || k == name;
      if (!ok) fail(field + "." + name, "unknown field");
    }
  }
  std::string string(const json& j, const std::string& field) const {
    if (!j.is_string()) fail(field, "expected a string");
    return j.get<std::string>();
  }
  // Checks each item with the predicate `valid`; `kind` only words the error, as in
  // "input.buttons.Jump.keys[0]: unknown key "Spce"". An empty array gives an empty list, and
  // duplicates are kept.
  template <typename Valid>
  std::vector<std::string> names(const json& j, const std::string& field, Valid valid,
                                 const char* kind) const {
    if (!j.is_array()) fail(field, "expected an array of names");
    std::vector<std::string> out;
    for (size_t i = 0; i < j.size(); ++i) {
      const std::string item = field + "[" + std::to_string(i) + "]";
      std::string name = string(j[i], item);
      if (!valid(name)) fail(item, "unknown " + std::string(kind) + " \"" + name + "\"");
      out.push_back(std::move(name));
    }
    return out;
  }
};

AxisBinding parse_axis(const Context& c, const json& j, const std::string& field) {
  c.object(j, field);
  c.only_fields(j, field,
                {"positive", "negative", "gamepad", "invert_gamepad", "sensitivity", "emote"});
  // Starts from the defaults of AxisBinding; a field left out keeps its default.
  AxisBinding b;
  if (j.contains("positive"))
    b.positive_keys = c.names(j["positive"], field + ".positive", is_key_name, "key");
  if (j.contains("negative"))
    b.negative_keys = c.names(j["negative"], field + ".negative", is_key_name, "key");
  if (j.contains("gamepad")) {
    b.gamepad_axis = c.string(j["gamepad"], field + ".gamepad");
    // An empty string is refused here as well, since Input::raw_value takes an empty gamepad_axis
    // to mean that none is bound.
    if (!is_gamepad_axis_name(b.gamepad_axis))
      c.fail(field + ".gamepad", "unknown gamepad axis \"" + b.gamepad_axis + "\"");
  }
  if (j.contains("invert_gamepad")) {
    if (!j["invert_gamepad"].is_boolean())
      c.fail(field + ".invert_gamepad", "expected true or false");
    b.invert_gamepad = j["invert_gamepad"].get<bool>();
  }
  if (j.contains("emote")) {
    if (!j["emote"].is_boolean()) c.fail(field + ".emote", "expected true or false");
    b.emote = j["emote"].get<bool>();
  }
  if (j.contains("sensitivity")) {
    const json& s = j["sensitivity"];
    // Negating the >= also refuses NaN, which fails every comparison. 0 is allowed:
    // Input::smoothed_value then returns the raw value.
    if (!s.is_number() || !(s.get<double>() >= 0))
      c.fail(field + ".sensitivity", "expected a number of at least 0");
    b.sensitivity = s.get<float>();
  }
  return b;
}

ButtonBinding parse_button(const Context& c, const json& j, const std::string& field) {
  c.object(j, field);
  c.only_fields(j, field, {"keys", "gamepad"});
  ButtonBinding b;
  if (j.contains("keys")) b.keys = c.names(j["keys"], field + ".keys", is_key_name, "key");
  if (j.contains("gamepad"))
    b.gamepad_buttons =
        c.names(j["gamepad"], field + ".gamepad", is_gamepad_button_name, "gamepad button");
  return b;
}

}  // namespace

void load_input_bindings(const json& input, Input& in, const std::string& file) {
  const Context c{file};
  c.object(input, "input");
  c.only_fields(input, "input", {"axes", "buttons"});
  // Everything is checked before anything is defined, so a bad file changes nothing.
  std::vector<std::pair<std::string, AxisBinding>> axes;
  std::vector<std::pair<std::string, ButtonBinding>> buttons;
  if (input.contains("axes")) {
    for (const auto& [name, value] : c.object(input["axes"], "input.axes").items()) {
      const std::string field = "input.axes." + name;
      // Input::axis answers these two names from the mouse before it looks at the bindings, so
      // such a binding would have no effect.
      if (name == "Mouse X" || name == "Mouse Y")
        c.fail(field, "the mouse axes are built in and cannot be bound");
      axes.emplace_back(name, parse_axis(c, value, field));
    }
  }
  if (input.contains("buttons")) {
    for (const auto& [name, value] : c.object(input["buttons"], "input.buttons").items())
      buttons.emplace_back(name, parse_button(c, value, "input.buttons." + name));
  }
  // A name that is already defined gets the new binding; names defined earlier but absent from
  // this section stay as they are.
  for (auto& [name, b] : axes)
    in.define_axis(name, std::move(b));
  for (auto& [name, b] : buttons)
    in.define_button(name, std::move(b));
}

}  // namespace fr

// The window-independent names of keys and gamepad controls.
#include <algorithm>

#include "platform/input.h"

namespace fr {

namespace {

// Defines the names that bindings and scripted input may use for keys and gamepad controls, and
// checks names against them. The key list is built in code on first use, while the gamepad names
// are fixed tables; all three checks go through listed().
std::vector<std::string> make_key_names() {
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'Z'; ++c)
    names.emplace_back(1, c);
  // The digits become "Alpha0" to "Alpha9".
  for (char c = '0'; c <= '9'; ++c)
    names.push_back(std::string("Alpha") + c);
  for (const char* n : {"Space", "LeftShift", "RightShift", "LeftControl", "Up", "Down", "Left",
                        "Right", "Escape", "Return", "Tab", "Backspace"})
    names.emplace_back(n);
  for (int i = 1; i <= 12; ++i)
    names.push_back("F" + std::to_string(i));
  return names;
}

constexpr std::string_view kGamepadAxes[] = {"LeftX",  "LeftY",       "RightX",
                                             "RightY", "TriggerLeft", "TriggerRight"};
constexpr std::string_view kGamepadButtons[] = {
    "A",     "B",         "X",          "Y",      "LeftShoulder", "RightShoulder", "Back",
    "Start", "LeftStick", "RightStick", "DPadUp", "DPadDown",     "DPadLeft",      "DPadRight"};

// Takes arrays and vectors alike. The match is exact and case-sensitive: "leftx" is not found.
template <typename List>
bool listed(const List& list, std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

}  // namespace

// Built once, on the first call; the reference stays valid until the program shuts down.
const std::vector<std::string>& key_names() {
  static const std::vector<std::string> names = make_key_names();
  return names;
}

bool is_key_name(std::string_view name) {
  return listed(key_names(), name);
}
bool is_gamepad_axis_name(std::string_view name) {
  return listed(kGamepadAxes, name);
}
bool is_gamepad_button_name(std::string_view name) {
  return listed(kGamepadButtons, name);
}

}  // namespace fr

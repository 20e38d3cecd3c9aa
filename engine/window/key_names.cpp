// SDL's codes to the game's key and gamepad names. Keys go by scancode, the key's place on the
// keyboard, so WASD stays under the left hand on every layout.
#include <SDL.h>

#include <array>
#include <string>

#include "engine/window/window.h"

namespace fr {
namespace {

// The table is built on the first call and kept for the rest of the program. key_name_for_scancode
// hands out views into these strings, so they must not change afterwards. Slots left unset hold
// empty strings, which means the game has no name for that key.
const std::array<std::string, SDL_NUM_SCANCODES>& scancode_names() {
  static const auto names = [] {
    std::array<std::string, SDL_NUM_SCANCODES> n{};
    // SDL's letter scancodes run from A to Z without gaps, so i = 22 lands on W.
    for (int i = 0; i < 26; ++i)
      n[SDL_SCANCODE_A + i] = std::string(1, static_cast<char>('A' + i));
    // SDL places 0 after 9 rather than before 1, so it cannot be part of the loop.
    n[SDL_SCANCODE_0] = "Alpha0";
    for (int i = 1; i <= 9; ++i)
      n[SDL_SCANCODE_1 + i - 1] = "Alpha" + std::to_string(i);
    // F1 to F12 are consecutive too; F13 and up have scancodes elsewhere and stay unnamed.
    for (int i = 1; i <= 12; ++i)
      n[SDL_SCANCODE_F1 + i - 1] = "F" + std::to_string(i);
    n[SDL_SCANCODE_SPACE] = "Space";
    n[SDL_SCANCODE_LSHIFT] = "LeftShift";
    n[SDL_SCANCODE_RSHIFT] = "RightShift";
    n[SDL_SCANCODE_LCTRL] = "LeftControl";
    n[SDL_SCANCODE_UP] = "Up";
    n[SDL_SCANCODE_DOWN] = "Down";
    n[SDL_SCANCODE_LEFT] = "Left";
    n[SDL_SCANCODE_RIGHT] = "Right";
    n[SDL_SCANCODE_ESCAPE] = "Escape";
    n[SDL_SCANCODE_RETURN] = "Return";
    n[SDL_SCANCODE_TAB] = "Tab";
    n[SDL_SCANCODE_BACKSPACE] = "Backspace";
    return n;
  }();
  return names;
}

}  // namespace

std::string_view key_name_for_scancode(int scancode) {
  // Checked before the cast, which would turn a negative code into a huge index.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return {};
  return scancode_names()[static_cast<size_t>(scancode)];
}

// The views point at string literals, so they stay valid for the whole program. An empty result
// tells the event pump to ignore the button.
std::string_view gamepad_button_name(int sdl_button) {
  switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_A:
      return "A";
    case SDL_CONTROLLER_BUTTON_B:
      return "B";
    case SDL_CONTROLLER_BUTTON_X:
      return "X";
    case SDL_CONTROLLER_BUTTON_Y:
      return "Y";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return "LeftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return "RightShoulder";
    case SDL_CONTROLLER_BUTTON_BACK:
      return "Back";
    case SDL_CONTROLLER_BUTTON_START:
      return "Start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return "LeftStick";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return "RightStick";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "DPadUp";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "DPadDown";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "DPadLeft";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "DPadRight";
    default:
      return {};
  }
}

// This gives names only; the event pump flips the sign of the two vertical sticks itself.
std::string_view gamepad_axis_name(int sdl_axis) {
  switch (sdl_axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return "LeftX";
    case SDL_CONTROLLER_AXIS_LEFTY:
      return "LeftY";
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return "RightX";
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return "RightY";
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return "TriggerLeft";
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return "TriggerRight";
    default:
      return {};
  }
}

}  // namespace fr

/*
 * Empties SDL's event queue on each pump() and sends every event through one switch in handle(),
 * which writes to the world's Input or asks the app to quit. Keys, buttons and axes go through
 * name lookups, and those without a name are dropped. Two lists last between events: the fingers
 * now touching, with their small ids, and the open gamepads, which the destructor closes. The
 * caller passes the window's size, which is needed to flip y and to scale touches.
 */
#include "engine/window/event_pump.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/window/window.h"

namespace fr {
namespace {

// SDL counts y down from the top edge: in a window 720 high, y = 700 becomes 20 and y = 0 becomes
// 720.
Vec2 window_point(float x, float y, Resolution window) {
  return {x, static_cast<float>(window.height) - y};
}

// One of SDL's stick or trigger values as the game's: -1..1 (sticks) or 0..1 (triggers), the
// sticks growing upwards (SDL's grow downwards).
void set_axis(Input& in, int axis, int16_t value) {
  const std::string_view name = gamepad_axis_name(axis);
  if (name.empty()) return;
  // The lowest 16-bit value, -32768, divides to just under -1, so the clamp brings it to exactly
  // -1.
  float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
  if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
  in.set_gamepad_axis(std::string(name), v);
}

}  // namespace

// WindowService declares its pump after its window, so the pads close here before the service lets
// go of the window, whose destructor shuts SDL down.
EventPump::~EventPump() {
  for (SDL_GameController* c : controllers_)
    SDL_GameControllerClose(c);
}

void EventPump::pump(World& world, Resolution window) {
  // Set on every call, so a resize reaches the input although handle() has no case for it.
  world.input().set_screen_size(
      Vec2(static_cast<float>(window.width), static_cast<float>(window.height)));
  SDL_Event e;
  while (SDL_PollEvent(&e))
    handle(e, world, window);
#ifdef __EMSCRIPTEN__
  // The browser's pads report no starting values to SDL, which then takes the first value each
  // stick reports as its rest and sends no event for it: a stick pushed and held from the start
  // would never move the player. So the page reads the sticks' state each frame.
  for (SDL_GameController* c : controllers_) {
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
      set_axis(world.input(), a,
               SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(a)));
    }
  }
#endif
}

void EventPump::handle(const SDL_Event& e, World& world, Resolution window) {
  Input& in = world.input();
  switch (e.type) {
    case SDL_QUIT:
      world.app().quit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          world.app().quit();
          break;
        // A page that is hidden comes as a hidden window.
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
          if (focus_events_) in.set_focused(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (focus_events_) in.set_focused(true);
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key sends repeated key-downs; only the first press and the release count.
      if (e.key.repeat) break;
      // A scancode is the key's place on the keyboard, so the name does not change with the user's
      // layout.
      const std::string_view name = key_name_for_scancode(e.key.keysym.scancode);
      if (!name.empty()) in.set_key(std::string(name), e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_MOUSEMOTION:
      // SDL marks mouse events it makes out of touches with this id; taking them would count a
      // finger twice.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      in.add_mouse_delta(
          Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)));
      in.set_mouse_position(
          window_point(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), window));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      // SDL numbers the buttons left, middle, right, while the game has left 0, right 1, middle 2.
      // Other buttons get -1: they still move the pointer but press nothing.
      const int index = e.button.button == SDL_BUTTON_LEFT     ? 0
                        : e.button.button == SDL_BUTTON_RIGHT  ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                               : -1;
      in.set_mouse_position(
          window_point(static_cast<float>(e.button.x), static_cast<float>(e.button.y), window));
      if (index >= 0) in.set_mouse_button(index, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions come as fractions of the window.
      const Vec2 p(e.tfinger.x * static_cast<float>(window.width),
                   (1.0f - e.tfinger.y) * static_cast<float>(window.height));
      if (e.type == SDL_FINGERDOWN) {
        in.touch_event(finger(e.tfinger.fingerId, true), TouchPhase::began, p);
      } else if (e.type == SDL_FINGERMOTION) {
        // A move or lift of a finger with no recorded start gets -1 and is ignored.
        const int id = finger(e.tfinger.fingerId, false);
        if (id >= 0) in.touch_event(id, TouchPhase::moved, p);
      } else {
        // The id is looked up before the release, since afterwards the finger would no longer be
        // found.
        const int id = finger(e.tfinger.fingerId, false);
        if (id >= 0) in.touch_event(id, TouchPhase::ended, p);
        release_finger(e.tfinger.fingerId);
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // Here "which" is a device index, good for opening the pad; on removal it is the instance id
      // instead.
      open_controller(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      close_controller(e.cdevice.which, in);
      break;
    case SDL_CONTROLLERAXISMOTION:
      set_axis(in, e.caxis.axis, e.caxis.value);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const std::string_view name = gamepad_button_name(e.cbutton.button);
      if (!name.empty())
        in.set_gamepad_button(std::string(name), e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    default:
      break;
  }
}

// Touch ids for the game: the smallest id not held by another finger.
int EventPump::finger(int64_t id, bool begin) {
  // A finger already known keeps its id even when begin is true, so no finger is listed twice.
  for (const auto& [f, small] : fingers_) {
    if (f == id) return small;
  }
  if (!begin) return -1;
  int small = 0;
  // Counts up past the ids in use: with 0 and 2 held, a new finger gets 1.
  while (std::any_of(fingers_.begin(), fingers_.end(),
                     [&](const auto& p) { return p.second == small; })) {
    ++small;
  }
  fingers_.emplace_back(id, small);
  return small;
}

void EventPump::release_finger(int64_t id) {
  std::erase_if(fingers_, [&](const auto& p) { return p.first == id; });
}

void EventPump::open_controller(int device_index) {
  // Joysticks that SDL has no controller mapping for are skipped, and a failed open adds nothing,
  // so the list holds no null.
  if (!SDL_IsGameController(device_index)) return;
  if (SDL_GameController* c = SDL_GameControllerOpen(device_index)) controllers_.push_back(c);
}

void EventPump::close_controller(int32_t instance, Input& input) {
  for (size_t i = 0; i < controllers_.size(); ++i) {
    // The list keeps only handles, so the instance id is asked of each pad's joystick.
    SDL_Joystick* j = SDL_GameControllerGetJoystick(controllers_[i]);
    if (SDL_JoystickInstanceID(j) != instance) continue;
    // Closed and erased together, or the destructor would close the same pad again.
    SDL_GameControllerClose(controllers_[i]);
    controllers_.erase(controllers_.begin() + static_cast<long>(i));
    // A pad pulled out mid-press must not leave the player running.
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
      input.set_gamepad_axis(std::string(gamepad_axis_name(a)), 0);
    }
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
      const std::string_view name = gamepad_button_name(b);
      if (!name.empty()) input.set_gamepad_button(std::string(name), false);
    }
    return;
  }
}

}  // namespace fr

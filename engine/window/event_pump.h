// Turns SDL's events into the game's input: keys by name, the mouse (positions and movement in
// window pixels, origin bottom left, y up), touches (finger ids made small and stable for the
// life of each touch), gamepads (sticks with up and right positive, triggers 0..1), the
// window's focus (lost when it is hidden or minimised) and its close button.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/render.h"
#include "platform/world.h"

// SDL's own types, so that this header needs no SDL include path.
union SDL_Event;
struct _SDL_GameController;

namespace fr {

class EventPump {
 public:
  // Without focus events the game is told nothing of the window's focus (a scripted or a
  // screenshot run, which another window taking the focus must not change).
  explicit EventPump(bool focus_events = true) : focus_events_(focus_events) {}
  EventPump(const EventPump&) = delete;
  EventPump& operator=(const EventPump&) = delete;
  ~EventPump();

  // Handles every waiting event.
  void pump(World& world, Resolution window);
  void handle(const SDL_Event& event, World& world, Resolution window);

 private:
  int finger(int64_t id, bool begin);
  void release_finger(int64_t id);
  void open_controller(int device_index);
  void close_controller(int32_t instance, Input& input);

  std::vector<std::pair<int64_t, int>> fingers_;
  std::vector<_SDL_GameController*> controllers_;
  bool focus_events_;
};

}  // namespace fr

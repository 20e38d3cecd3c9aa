// Turns SDL's events into the game's input: keys by name, the mouse (positions and movement in
// window pixels, origin bottom left, y up), touches (finger ids made small and stable for the
// life of each touch), gamepads (sticks with up and right positive, triggers 0..1) and the
// window's close button.
#pragma once

#include <SDL.h>

#include <utility>
#include <vector>

#include "platform/render.h"
#include "platform/world.h"

namespace fr {

class EventPump {
 public:
  EventPump() = default;
  EventPump(const EventPump&) = delete;
  EventPump& operator=(const EventPump&) = delete;
  ~EventPump();

  // Handles every waiting event.
  void pump(World& world, Resolution window);
  void handle(const SDL_Event& event, World& world, Resolution window);

 private:
  int finger(SDL_FingerID id, bool begin);
  void release_finger(SDL_FingerID id);
  void open_controller(int device_index);
  void close_controller(SDL_JoystickID instance, Input& input);

  std::vector<std::pair<SDL_FingerID, int>> fingers_;
  std::vector<SDL_GameController*> controllers_;
};

}  // namespace fr

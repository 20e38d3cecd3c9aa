// The desktop window: an SDL2 window with an OpenGL 3.3 core context (resolved through
// libepoxy), its event pump feeding fr::Input, the cursor lock and the frame pacing.
//
//   std::string error;
//   auto window = fr::install_window(world, {.title = "freerun"}, &error);  // before the renderer
//   if (!window) ... error says why (no display, no GL 3.3)
//   fr::RendererOptions ro; ro.backend = fr::RenderBackend::gl; ro.surface = window;
//   fr::install_renderer(world, ro);
//
// The window's service samples the devices at the start of every frame and shows the picture at
// its end, then waits until the target frame rate's next frame is due.
#pragma once

#include <memory>
#include <string>

#include "engine/render/install.h"
#include "platform/world.h"

namespace fr {

struct WindowOptions {
  std::string title = "freerun";
  int width = 1280, height = 720;
  bool hidden = false;  // for tests and tools that only read the picture back
  bool vsync = false;   // the pacing is ours; vertical sync would fight it
  // The screen's density in dots per inch of window units; 0 asks the display (natively its own
  // figure, on a web page 160 per CSS pixel times the device pixel ratio).
  float dpi = 0;
  // Whether the game hears of the window's focus (see EventPump).
  bool focus_events = true;
};

// The window and its GL context; the renderer shares ownership so the context outlives it.
class Window : public RenderSurface {
 public:
  ~Window() override = default;
  virtual Resolution window_size() const = 0;  // in the window system's units (input)
};

// Opens the window, makes its context current and adds the window service to the world. Null,
// with the reason in error, when there is no display or no OpenGL 3.3 core.
std::shared_ptr<Window> install_window(World& world, const WindowOptions& options,
                                       std::string* error = nullptr);

// Key names of the game for SDL scancodes (an empty view for keys the game has no name for).
std::string_view key_name_for_scancode(int scancode);
std::string_view gamepad_button_name(int sdl_button);
std::string_view gamepad_axis_name(int sdl_axis);

}  // namespace fr

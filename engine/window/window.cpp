#include "engine/window/window.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#include <emscripten.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "engine/render/gl/gl_api.h"
#include "engine/window/event_pump.h"
#include "platform/log.h"
#include "platform/render.h"

// Read by the leak checker of sanitizer builds (tests, the sanitized game): libdbus, which SDL's
// video starts for the screensaver and input methods, keeps one buffer it never frees.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}

namespace fr {
namespace {

// Keeps every shared library loaded now mapped for the rest of the program. The GL driver that a
// context brings in is unloaded again when the display closes, yet it keeps some allocations for
// the life of the process by design; pinned, it stays loaded, opening the next display is cheap,
// and the leak checker still knows which library those allocations belong to.
void pin_loaded_libraries() {
#ifndef __EMSCRIPTEN__  // a page loads no libraries
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0] == '/') {
          dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
#endif
}

// Dots per inch of the display's own pixels, 0 when it does not say.
float display_dpi([[maybe_unused]] SDL_Window* window) {
#ifdef __EMSCRIPTEN__
  // A CSS pixel is a density-independent pixel, 1/160 inch.
  return static_cast<float>(Input::kDpPerInch * emscripten_get_device_pixel_ratio());
#else
  float ddpi = 0;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0) return 0;
  return ddpi;
#endif
}

class SdlWindow : public Window {
 public:
  SdlWindow(SDL_Window* window, SDL_GLContext context, Uint32 subsystems)
      : window_(window), context_(context), subsystems_(subsystems) {}
  ~SdlWindow() override {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    // The last window lets go of SDL's video, which closes the display connection: the GL driver
    // then stops its rendering threads and frees its screen. Leaving them running would have the
    // program end with driver threads alive, and the leak checker that runs at exit stops every
    // thread to scan its stack, which fails when some of them are exiting at that moment.
    SDL_QuitSubSystem(subsystems_);
  }

  Resolution drawable_size() const override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
  }
  Resolution window_size() const override {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
  }
  void swap() { SDL_GL_SwapWindow(window_); }
  // Dots per inch of window units (input positions), from the display's own pixels.
  float window_dpi() const {
    const Resolution window = window_size();
    const Resolution drawable = drawable_size();
    const float dpi = display_dpi(window_);
    if (!(dpi > 0) || window.width <= 0 || drawable.width <= 0) return 0;
    return dpi * static_cast<float>(window.width) / static_cast<float>(drawable.width);
  }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  Uint32 subsystems_;  // the ones this window started, each counted once by SDL
};

class WindowService : public Service {
 public:
  WindowService(std::shared_ptr<SdlWindow> window, const WindowOptions& options)
      : window_(std::move(window)), dpi_(options.dpi), pump_(options.focus_events) {}

  void sample_input(World& world) override {
    const Resolution size = window_->window_size();
    pump_.pump(world, size);
    Input& in = world.input();
    // A rotation or a move to another screen can change the density.
    if (size.width != measured_.width || size.height != measured_.height) {
      measured_ = size;
      in.set_screen_dpi(dpi_ > 0 ? dpi_ : window_->window_dpi());
    }
    if (in.cursor_locked != locked_) {
      locked_ = in.cursor_locked;
      SDL_SetRelativeMouseMode(locked_ ? SDL_TRUE : SDL_FALSE);
    }
    if (in.cursor_visible != visible_) {
      visible_ = in.cursor_visible;
      SDL_ShowCursor(visible_ ? SDL_ENABLE : SDL_DISABLE);
    }
  }

  void end_of_frame(World& world) override {
    window_->swap();
    tell_page_playing(world.time().delta_time > 0);
    pace(world.has_renderer() ? world.renderer().quality().target_frame_rate : -1);
  }

 private:
  // The page keeps a phone's screen on while game time runs (Module.freerunPlaying); it hears of
  // each change.
  void tell_page_playing([[maybe_unused]] bool playing) {
#ifdef __EMSCRIPTEN__
    if (playing == playing_) return;
    playing_ = playing;
    EM_ASM(
        {
          if (Module.freerunPlaying) Module.freerunPlaying($0 != 0);
        },
        playing);
#endif
  }

  // Waits until the next frame of the target rate is due; a late frame starts the count anew
  // rather than rushing the following ones.
  void pace(int rate) {
#ifdef __EMSCRIPTEN__
    // The browser calls each frame from its own frame callback, in step with the display.
    (void)rate;
#else
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    if (rate <= 0) {
      next_ = now;
      return;
    }
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    next_ += period;
    if (next_ <= now) {
      if (now - next_ > period) next_ = now;
      return;
    }
    std::this_thread::sleep_until(next_);
#endif
  }

  std::shared_ptr<SdlWindow> window_;
  float dpi_;              // given by the command line, else 0
  Resolution measured_{};  // the window size the density was last read for
  EventPump pump_;
  bool locked_ = false;
  bool visible_ = true;
  bool playing_ = false;
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

}  // namespace

std::shared_ptr<Window> install_window(World& world, const WindowOptions& options,
                                       std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<Window> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  // Touches stay touches: the game reads fingers and the mouse separately.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  Uint32 subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  if (SDL_InitSubSystem(subsystems) != 0) {
    return fail(std::string("cannot open a window: ") + SDL_GetError());
  }
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
    subsystems |= SDL_INIT_GAMECONTROLLER;
  } else {
    log_warning(std::string("gamepads are not available: ") + SDL_GetError());
  }
#ifdef __EMSCRIPTEN__
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);  // WebGL 2
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  SDL_Window* window =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(options.width, 16), std::max(options.height, 16), flags);
  if (!window) {
    std::string why = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(subsystems);
    return fail(why);
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::string why = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(subsystems);
    return fail(why);
  }
  pin_loaded_libraries();
  auto result = std::make_shared<SdlWindow>(window, context, subsystems);
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  if (std::string problem = gl::context_problem(); !problem.empty()) return fail(problem);
  const Resolution size = result->window_size();
  world.input().set_screen_size(
      Vec2(static_cast<float>(size.width), static_cast<float>(size.height)));
  world.add_service(std::make_unique<WindowService>(result, options));
  return result;
}

}  // namespace fr

/*
 * Assembles a World from RuntimeOptions in a fixed order: heap and types, the world itself, its
 * paths and settings, the input screen, the project file, then the services. make_world returns
 * the world without a scene, or throws when the assets are not found or the window cannot be
 * opened. A headless run takes the same path but opens no window and no audio device.
 */
#include "engine/runtime/runtime.h"

#include <stdexcept>

#include "engine/animation/install.h"
#include "engine/physics/install.h"
#include "engine/render/install.h"
#include "engine/runtime/asset_root.h"
#include "engine/runtime/large_pages.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/sound/install.h"
#include "engine/trials/install.h"
#include "engine/ui/install.h"
#include "engine/window/window.h"
#include "platform/app.h"
#include "platform/log.h"

namespace fr {

std::string default_asset_root() {
  return find_asset_root(asset_places());
}

void register_engine_types() {
  register_physics_types();
  register_animation_types();
  register_render_types();
  register_ui_types();
  register_sound_types();
}

std::unique_ptr<World> make_world(const RuntimeOptions& options) {
  reserve_large_page_heap();
  register_engine_types();
  auto world = std::make_unique<World>();
  World& w = *world;
  // Set early because load_project below, and later the template and scene loaders, build their
  // file paths from it.
  w.asset_root = find_asset_root(asset_places(options.asset_root));
  w.random().reseed(options.seed);
  w.app().mobile = options.mobile;
  // A run without a screen has nobody to read a link: none launches a browser.
  if (options.headless) {
    w.app().opener = [](const std::string& url) {
      log_info("headless: not opening the link " + url);
      return true;
    };
  }
  if (options.data_dir == "-") {
    w.app().persistent_data_path.clear();
  } else {
    w.app().persistent_data_path = options.data_dir.empty() ? default_data_dir() : options.data_dir;
    // With a store the world keeps the settings it was made with, so the values set below do not
    // reach the data folder's file.
    if (!options.store)
      w.set_settings(std::make_unique<Settings>(w.app().persistent_data_path + "/settings.json"));
  }
  if (options.store) {
    for (const auto& [key, value] : *options.store)
      w.settings().set(key, value);
    w.settings().flush();  // in memory: only marks the values as kept
  }
  w.input().set_screen_size(
      Vec2(static_cast<float>(options.width), static_cast<float>(options.height)));
  w.input().set_screen_dpi(options.dpi);
  // Layers, tags and bindings are read before any service is installed, so the services find them
  // in place.
  load_project(w, w.asset_root + "/project.json");
  install_scene_io(w);
  install_physics(w);
  install_animation(w);
  install_trials(w);

  RendererOptions ro;
  if (!options.headless) {
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.hidden = options.hidden_window;
    wo.dpi = options.dpi;
    wo.focus_events = options.window_focus;
    std::string error;
    std::shared_ptr<Window> window = install_window(w, wo, &error);
    if (!window) throw std::runtime_error("cannot open the window: " + error);
    ro.backend = RenderBackend::gl;
    ro.surface = window;
  }
  // The UI fills its draw list before the renderer draws it.
  install_ui(w);
  // Off in headless runs, whatever the option says.
  install_renderer(w, ro).dynamic_resolution = !options.headless && options.dynamic_resolution;
  AudioOptions ao;
  ao.open_device = !options.headless;
  install_audio(w, ao);
  return world;
}

}  // namespace fr

// Puts a world together with every engine service: the one place that knows them all. The app
// and the tests make their worlds here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/world.h"

namespace fr {

struct RuntimeOptions {
  bool headless = true;
  std::string asset_root;  // --assets; empty: found as engine/runtime/asset_root.h tells
  std::string data_dir;    // empty: the XDG data folder; "-" keeps settings in memory only
  // When set, the settings store holds these values in memory only: the data folder's settings
  // file is neither read nor written (a replayed recording brings its own store).
  std::optional<std::map<std::string, int>> store;
  bool mobile = false;
  uint64_t seed = 1;
  int width = 1280, height = 720;
  float dpi = 0;  // the screen's density in dots per inch; 0: the display's own (160 headless)
  bool hidden_window = false;  // a window nobody sees (screenshots in tests)
  // Whether the window's focus reaches the game; off for runs that play a script or shoot a
  // picture, which another window taking the focus must not pause.
  bool window_focus = true;
  bool dynamic_resolution = true;  // with a window: lower the drawn resolution when frames run late
};

// Registers every engine component type by name (idempotent).
void register_engine_types();

// A world with the project settings, layers, bindings and all services installed; no scene yet.
std::unique_ptr<World> make_world(const RuntimeOptions& options);

// The assets folder that a world made without an asset_root uses.
std::string default_asset_root();

}  // namespace fr

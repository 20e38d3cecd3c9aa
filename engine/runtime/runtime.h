// Puts a world together with every engine service: the one place that knows them all. The app
// and the tests make their worlds here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/world.h"

namespace fr {

struct RuntimeOptions {
  bool headless = true;
  std::string asset_root;  // empty: the assets/ folder of the source tree
  std::string data_dir;    // empty: the XDG data folder; "-" keeps settings in memory only
  bool mobile = false;
  uint64_t seed = 1;
  int width = 1280, height = 720;
  float dpi = 0;  // the screen's density in dots per inch; 0: the display's own (160 headless)
  bool hidden_window = false;  // a window nobody sees (screenshots in tests)
  // Whether the window's focus reaches the game; off for runs that play a script or shoot a
  // picture, which another window taking the focus must not pause.
  bool window_focus = true;
};

// Registers every engine component type by name (idempotent).
void register_engine_types();

// A world with the project settings, layers, bindings and all services installed; no scene yet.
std::unique_ptr<World> make_world(const RuntimeOptions& options);

std::string default_asset_root();

}  // namespace fr

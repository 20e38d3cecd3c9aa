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
  std::string asset_root;  // --assets; empty: found as engine/runtime/asset_root.h tells
  std::string data_dir;    // empty: the XDG data folder; "-" keeps settings in memory only
  bool mobile = false;
  uint64_t seed = 1;
  int width = 1280, height = 720;
  bool hidden_window = false;      // a window nobody sees (screenshots in tests)
  bool dynamic_resolution = true;  // with a window: lower the drawn resolution when frames run late
};

// Registers every engine component type by name (idempotent).
void register_engine_types();

// A world with the project settings, layers, bindings and all services installed; no scene yet.
std::unique_ptr<World> make_world(const RuntimeOptions& options);

// The assets folder that a world made without an asset_root uses.
std::string default_asset_root();

}  // namespace fr

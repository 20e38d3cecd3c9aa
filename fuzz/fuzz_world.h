// One headless world shared by the iterations of a fuzz target, with every engine and game type
// registered and the game's own assets (project, templates, controllers) behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/runtime/runtime.h"
#include "game/game_types.h"

namespace fr::fuzz {

inline World& shared_world() {
  static std::unique_ptr<World> world = [] {
    register_game_types();
    RuntimeOptions o;
    o.headless = true;
    o.data_dir = "-";
    return make_world(o);
  }();
  return *world;
}

inline std::string text_of(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fr::fuzz

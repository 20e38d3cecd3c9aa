// The shared test fixture: a world with every engine service, no window and no sound device,
// settings in memory, stepped at a fixed frame time.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/runtime/runtime.h"
#include "engine/scene_io/scene_loader.h"
#include "platform/world.h"

namespace fr::test {

inline constexpr float kDt = 1.0f / 60.0f;

struct TestWorld {
  std::unique_ptr<World> world;

  explicit TestWorld(uint64_t seed = 1) {
    RuntimeOptions o;
    o.headless = true;
    o.data_dir = "-";
    o.seed = seed;
    world = make_world(o);
  }

  World& operator*() { return *world; }
  World* operator->() { return world.get(); }

  void step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) world->step(dt);
  }
  // Steps until game time reaches seconds (within the frame).
  void run_for(float seconds, float dt = kDt) {
    int frames = static_cast<int>(seconds / dt + 0.5f);
    step(frames, dt);
  }
  void load(const std::string& scene_json, const std::string& file = "test.json") {
    load_scene_json(*world, nlohmann::json::parse(scene_json), file);
  }
};

}  // namespace fr::test

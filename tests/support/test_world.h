// The shared test fixture: a world with every engine service, no window and no sound device,
// settings in memory, stepped at a fixed frame time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/runtime/runtime.h"
#include "engine/scene_io/scene_loader.h"
#include "platform/world.h"

namespace fr::test {

inline constexpr float kDt = 1.0f / 60.0f;

// A vector as a scene file's JSON array, "[x, y, z]", for fixtures written as scene text.
inline std::string json_vec3(const Vec3& v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// Feeds input as a device would: inside the frame's input step, after the frame opened the
// input, so one-frame presses, mouse movement and touch deltas land in that frame.
struct InputFeeder : Service {
  std::function<void(Input&)> every_frame;
  std::vector<std::function<void(Input&)>> next_frame;
  void sample_input(World& w) override {
    if (every_frame) every_frame(w.input());
    for (auto& f : next_frame)
      f(w.input());
    next_frame.clear();
  }
};

struct TestWorld {
  std::unique_ptr<World> world;
  InputFeeder* feeder = nullptr;

  explicit TestWorld(uint64_t seed = 1) {
    RuntimeOptions o;
    o.headless = true;
    o.data_dir = "-";
    o.seed = seed;
    world = make_world(o);
    // Scenes start as they play once the opening has been seen; intro tests turn this off.
    world->app().skip_intro = true;
    auto f = std::make_unique<InputFeeder>();
    feeder = f.get();
    world->add_service(std::move(f));
  }

  // Input for the next frame only, and for every frame from now on (empty to stop).
  void feed(std::function<void(Input&)> f) { feeder->next_frame.push_back(std::move(f)); }
  void feed_every_frame(std::function<void(Input&)> f) { feeder->every_frame = std::move(f); }
  void press(const std::string& button) {
    feed([button](Input& in) { in.press_virtual_button(button); });
  }

  World& operator*() { return *world; }
  World* operator->() { return world.get(); }

  void step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i)
      world->step(dt);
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

// A declared field of component c by the name the scene and the trace use, as a T. Fails the
// test when the field is unknown.
template <class T, class C>
T& field(C& c, std::string_view name) {
  const FieldInfo* f = type_of<C>().field(name);
  if (!f) {
    ADD_FAILURE() << "no field " << name;
    static T dummy{};
    return dummy;
  }
  return *static_cast<T*>(f->access(&c));
}

}  // namespace fr::test

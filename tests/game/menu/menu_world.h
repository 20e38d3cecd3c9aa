// A world for the menu tests: a pretend screen of a chosen size, the settings store in memory
// (carried from run to run by copying it), and small menu scenes built in code.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/runtime/runtime.h"
#include "engine/scene_io/scene_loader.h"
#include "game/menu/game_settings.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/settings.h"
#include "platform/sound.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/support/test_world.h"

namespace game::menu_test {

struct MenuWorld {
  std::unique_ptr<fr::World> world;
  fr::test::InputFeeder* feeder = nullptr;

  // data_dir "-" keeps the settings (and the routes' records) in memory only.
  explicit MenuWorld(int width = 1280, int height = 720,
                     const std::map<std::string, int>& store = {},
                     const std::string& data_dir = "-") {
    fr::RuntimeOptions o;
    o.headless = true;
    o.data_dir = data_dir;
    o.width = width;
    o.height = height;
    world = fr::make_world(o);
    auto f = std::make_unique<fr::test::InputFeeder>();
    feeder = f.get();
    world->add_service(std::move(f));
    for (const auto& [k, v] : store)
      world->settings().set(k, v);
  }
  fr::World* operator->() { return world.get(); }
  fr::World& operator*() { return *world; }
  void step(int frames = 1, float dt = fr::test::kDt) {
    for (int i = 0; i < frames; ++i)
      world->step(dt);
  }
  void load(const nlohmann::json& scene) { fr::load_scene_json(*world, scene, "menu_test.json"); }
  // The menu the game ships.
  void load_shipped() { fr::load_scene_file(*world, world->asset_root + "/scenes/menu.json"); }
  // A finger taps the middle of the element at the path: down in one frame, up in the next.
  void tap(const std::string& path) {
    const fr::Vec2 at = world->find_path(path)->get_component<fr::UiRect>()->screen_center();
    feeder->next_frame.push_back(
        [at](fr::Input& in) { in.touch_event(1, fr::TouchPhase::began, at); });
    step();
    feeder->next_frame.push_back(
        [at](fr::Input& in) { in.touch_event(1, fr::TouchPhase::ended, at); });
    step();
  }
  GameSettings& settings() { return *world->find("Settings")->get_component<GameSettings>(); }
  fr::CanvasGroup& group(const std::string& path) {
    return *world->find_path(path)->get_component<fr::CanvasGroup>();
  }
  fr::Text& text(const std::string& path) {
    return *world->find_path(path)->get_component<fr::Text>();
  }
  fr::Image& image(const std::string& path) {
    return *world->find_path(path)->get_component<fr::Image>();
  }
};

// A menu with `highlights` resolution highlights, `screens` loading screens and the four labels;
// gameScene "city" unless given.
inline nlohmann::json menu_scene(int highlights = 8, int screens = 2,
                                 const std::string& game_scene = "city") {
  using nlohmann::json;
  json selects = json::array(), children = json::array(), loading = json::array();
  for (int k = 0; k < highlights; ++k) {
    const std::string name = "Select" + std::to_string(30 + 10 * k);
    children.push_back({{"name", name}, {"components", {{{"type", "Image"}}}}});
    selects.push_back("Canvas/Menu/" + name);
  }
  for (const char* label : {"Bloom", "Shadow", "Texture", "Fps", "Vibration"}) {
    children.push_back({{"name", label}, {"components", {{{"type", "Text"}}}}});
  }
  json canvas_children = json::array();
  canvas_children.push_back(
      {{"name", "Menu"}, {"components", {{{"type", "CanvasGroup"}}}}, {"children", children}});
  for (int s = 0; s < screens; ++s) {
    const std::string name = "Loading" + std::to_string(s);
    canvas_children.push_back(
        {{"name", name},
         {"components", {{{"type", "CanvasGroup"}, {"alpha", 0}, {"blocksRaycasts", false}}}}});
    loading.push_back("Canvas/" + name);
  }
  return {
      {"objects",
       {{{"name", "Music"},
         {"components", {{{"type", "AudioSource"}, {"clip", "menu_music_loop"}, {"loop", true}}}}},
        {{"name", "Settings"},
         {"components",
          {{{"type", "GameSettings"},
            {"resolutionSelects", selects},
            {"bloomStats", "Canvas/Menu/Bloom"},
            {"shadowStats", "Canvas/Menu/Shadow"},
            {"textureStats", "Canvas/Menu/Texture"},
            {"fpsStats", "Canvas/Menu/Fps"},
            {"vibrationStats", "Canvas/Menu/Vibration"},
            {"gameScene", game_scene},
            {"BGM", "Music"},
            {"menuGroup", "Canvas/Menu"},
            {"loadingScreens", loading}}}}},
        {{"name", "Canvas"},
         {"components", {{{"type", "Canvas"}}}},
         {"children", canvas_children}}}}};
}

// Counts the scene changes of a world (instead of loading them).
struct SceneLoads {
  // In call order with repeats kept, so the size shows whether a start loaded twice.
  std::vector<std::string> names;
  explicit SceneLoads(fr::World& w) {
    // The loader holds a pointer to this object, so it must stay in place and alive whenever the
    // world may change scene.
    w.scene_loader = [this](fr::World&, const std::string& name) { names.push_back(name); };
  }
};

}  // namespace game::menu_test

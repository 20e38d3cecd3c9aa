// The game's HUD template over a stand-in player whose animator counts the emote states entered,
// and a drone whose flown flag the tests set.
#pragma once

#include <map>
#include <string>

#include "game/drone/drone_control.h"
#include "game/game_types.h"
#include "game/hud/hud_control.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"
#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace game::test {

// Counts the entries into the state that carries it, by state name.
struct CountEntries : fr::StateHook {
  // One map shared by the hooks of every world in the process, because the tests have no handle on
  // the hook instances. It outlives a HudWorld, so the constructor has to clear it.
  static std::map<std::string, int>& counts() {
    static std::map<std::string, int> c;
    return c;
  }
  void on_state_enter(fr::Animator&, const fr::AnimatorStateInfo& state, int) override {
    ++counts()[std::string(state.name)];
  }
};

// Idle carries no hook, so entering the default state is not counted. The seven emote states serve
// eight emote indexes, since two of them play Laugh_1.
inline std::string EmoteController() {
  std::string states = R"({"name": "Idle", "loop": true})";
  for (const char* s :
       {"Greet_1", "Flirt_1", "Cheer_1", "Rapping_1", "Insult_1", "Pacify_1", "Laugh_1"}) {
    states += std::string(R"(, {"name": ")") + s +
              R"(", "tag": "Emote", "length": 2, "hooks": [{"type": "CountEntries"}]})";
  }
  return R"({"layers": [{"name": "Base", "default": "Idle", "states": [)" + states + "]}]}";
}

// The pointers refer to objects inside w and are good only as long as it lives. Build one world at
// a time: constructing another clears the shared entry counts.
struct HudWorld {
  fr::test::TestWorld w;
  HUDControl* hud = nullptr;
  PlayerController* pc = nullptr;
  DroneControl* drone = nullptr;

  HudWorld() {
    // The types must be known before the load below, which names them as strings, and the hook
    // before the controller that refers to it is loaded.
    fr::register_game_types();
    w->animation().register_hook<CountEntries>("CountEntries");
    CountEntries::counts().clear();
    w.load(R"({"objects": [
      {"name": "Drone", "components": [{"type": "DroneControl", "enabled": false}]},
      {"name": "Player", "tag": "Player", "components": [
        {"type": "Animator"},
        {"type": "PlayerController", "drone": "Drone"}]},
      {"template": "templates/hud.json", "overrides": {"HUDControl.pc": "Player"}}
    ]})");
    fr::GameObject* player = w->find("Player");
    // The Animator is loaded without a controller and gets the counting one here, before the first
    // step.
    player->get_component<fr::Animator>()->set_controller(
        &w->animation().load_controller("test/emotes.json", EmoteController()));
    pc = player->get_component<PlayerController>();
    hud = w->find("HUD")->get_component<HUDControl>();
    drone = w->find("Drone")->get_component<DroneControl>();
  }

  // A name that was not entered, or is misspelt, gives 0. The lookup adds a zero entry for it,
  // which leaves the sum in played_any unchanged.
  int played(const std::string& state) { return CountEntries::counts()[state]; }
  int played_any() {
    int n = 0;
    for (const auto& [name, count] : CountEntries::counts())
      n += count;
    return n;
  }
  // The on-screen emote stick: a finger holds it at (x, y), or lets go.
  void hold_stick(float x, float y) {
    w->input().set_emote_stick_held(true);
    w->input().set_virtual_axis("EmoteX", x);
    w->input().set_virtual_axis("EmoteY", y);
  }
  // Centres both axes as well as dropping the held flag. Nothing reacts until the next step.
  void let_go() {
    w->input().set_virtual_axis("EmoteX", 0);
    w->input().set_virtual_axis("EmoteY", 0);
    w->input().set_emote_stick_held(false);
  }
  // Reaches a HUDControl field by name. The result is a reference, so tests can also write through
  // it to set up a starting state, as the sector test does with eCount.
  template <class T>
  T& state(std::string_view name) {
    return fr::test::field<T>(*hud, name);
  }
  int selected() { return state<int>("eCount"); }
  float wheel_alpha() { return hud->emoteWheel->alpha; }
};

}  // namespace game::test

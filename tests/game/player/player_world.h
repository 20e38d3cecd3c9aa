// A small level with the game's player in it: the player template from assets/, a camera looking
// along +Z and level boxes given as JSON, stepped at the fixed frame time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/player/ground_ditector.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "tests/game/player/player_test_support.h"
#include "tests/support/test_world.h"

namespace game::test {

// A static box from its lowest corner to its highest, on a layer ("Ground" for ground).
inline std::string level_box(const std::string& name, fr::Vec3 lo, fr::Vec3 hi,
                             const std::string& layer = "Default") {
  const fr::Vec3 c = (lo + hi) * 0.5f;
  const fr::Vec3 s = hi - lo;
  return R"({"name": ")" + name + R"(", "layer": ")" + layer + R"(", "position": )" +
         fr::test::json_vec3(c) + R"(, "scale": )" + fr::test::json_vec3(s) +
         R"(, "components": [{"type": "BoxCollider"}]})";
}

struct PlayerWorld {
  fr::test::TestWorld w;
  fr::GameObject* player = nullptr;
  PlayerController* pc = nullptr;
  fr::Animator* anim = nullptr;
  fr::CharacterController* mover = nullptr;
  GroundDitector* groundD = nullptr;
  fr::GameObject* camera = nullptr;

  // level: comma-separated objects (level_box). The player stands at start facing +Z; ground
  // names the object that makes landing smoke.
  PlayerWorld(const std::string& level, fr::Vec3 start, const std::string& ground = "Ground") {
    register_types();
    std::string scene =
        R"({"objects": [)" + level + (level.empty() ? "" : ",") +
        R"({"name": "Cam", "tag": "MainCamera", "position": [0, 4, -8]},)" +
        R"({"template": "templates/player.json", "name": "Player", "position": )" +
        fr::test::json_vec3(start) +
        (ground.empty() ? std::string()
                        : R"(, "overrides": {"PlayerController.ground": ")" + ground + R"("})") +
        "}]}";
    w.load(scene);
    player = w->find("Player");
    pc = player->get_component<PlayerController>();
    anim = player->get_component<fr::Animator>();
    mover = player->get_component<fr::CharacterController>();
    groundD = player->get_component<GroundDitector>();
    camera = w->find("Cam");
  }

  fr::World& world() { return *w; }
  void step(int frames = 1) { w.step(frames); }
  fr::Vec3 position() const { return player->transform().position(); }
  template <class T>
  T& pcState(std::string_view name) {
    return fr::test::field<T>(*pc, name);
  }
  // Holds the stick at (x, y) from now on.
  void stick(float x, float y) {
    w->input().set_virtual_axis("Horizontal", x);
    w->input().set_virtual_axis("Vertical", y);
  }
  // Presses the button in the next frame.
  void press(const std::string& button) { w.press(button); }
  bool fallState() const {
    return anim->current_state(1).is_name("Fall_InPlace") ||
           anim->next_state(1).is_name("Fall_InPlace");
  }
};

}  // namespace game::test

// A small world for the guards: a stand-in player (its three body points and an animator with the
// player's parameters, but no controller of its own, so tests set "moveY" themselves), a main
// camera, a canvas holding the "Enemy-Indicator" object, and guards given as JSON.
#pragma once

#include <cstdio>
#include <string>

#include "game/game_types.h"
#include "game/guards/enemy_ai_control.h"
#include "game/guards/enemy_fov.h"
#include "game/guards/enemy_indicator.h"
#include "platform/animation.h"
#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace game::test {

// Written with every digit a float has, so that values such as pi / 2 load exactly.
inline std::string num(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}
inline std::string vec(fr::Vec3 v) {
  return "[" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + "]";
}

// A guard from the game's template at a position, turned by yaw degrees about up.
inline std::string guard(const std::string& name, fr::Vec3 position, float yaw = 0) {
  return R"({"template": "templates/guard.json", "name": ")" + name + R"(", "position": )" +
         vec(position) + R"(, "rotation": [0, )" + num(yaw) + ", 0]}";
}

struct GuardWorld {
  fr::test::TestWorld w;
  fr::GameObject* player = nullptr;
  fr::Animator* playerAnim = nullptr;
  fr::GameObject* camera = nullptr;

  // objects: comma-separated scene objects (guards, walls).
  explicit GuardWorld(const std::string& objects, fr::Vec3 playerAt = {0, 0, 5}) {
    fr::register_game_types();
    w.load(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
        {"name": "Enemy-Indicator", "components": [{"type": "UiRect"}]}]},
      {"name": "Player", "position": )" +
           vec(playerAt) + R"(, "components": [
        {"type": "Animator", "controller": "anim/player.json"},
        {"type": "PlayerEnemyContact", "head": "Player/Head", "spine": "Player/Spine", "foot": "Player/Foot"}],
       "children": [{"name": "Head", "position": [0, 1.65, 0]},
                    {"name": "Spine", "position": [0, 1.25, 0]},
                    {"name": "Foot", "position": [0, 0.1, 0]}]})" +
           (objects.empty() ? "" : ",") + objects + "]}");
    player = w->find("Player");
    playerAnim = player->get_component<fr::Animator>();
    camera = w->find("Cam");
  }

  fr::World& world() { return *w; }
  void step(int frames = 1, float dt = fr::test::kDt) { w.step(frames, dt); }
  void placePlayer(fr::Vec3 p) { player->transform().set_position(p); }

  template <class T>
  T* on(const std::string& name) {
    fr::GameObject* o = w->find(name);
    return o ? o->get_component<T>() : nullptr;
  }
};

// One guard whose eyes the test drives by hand: its vision is switched off, so the meter reads
// exactly the looking and seenLevel that the test sets.
struct MeterWorld : GuardWorld {
  EnemyFOV* fov = nullptr;
  EnemyAIControl* ai = nullptr;

  explicit MeterWorld(fr::Vec3 guardAt = {0, 0, 0}) : GuardWorld(guard("Guard", guardAt)) {
    fov = on<EnemyFOV>("Guard");
    ai = on<EnemyAIControl>("Guard");
    fov->set_enabled(false);
  }

  void sees(bool looking, int seenLevel, float moveY = 0) {
    fov->looking = looking;
    fov->seenLevel = seenLevel;
    playerAnim->set_float("moveY", moveY);
  }
  float& slevel() { return fr::test::field<float>(*ai, "slevel"); }
  bool playerGotIt() { return fr::test::field<bool>(*ai, "playerGotIt"); }
  fr::GameObject* indicatorObject() { return ai->currentIndicator.get(); }
  EnemyIndicator* indicator() {
    return ai->currentIndicator ? ai->currentIndicator->get_component<EnemyIndicator>() : nullptr;
  }
};

}  // namespace game::test

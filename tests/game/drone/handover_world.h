// The game's player, drone, HUD and camera rig templates on a ground plate: the drone hand-over
// as the city wires it, stepped at the fixed frame time.
#pragma once

#include <string>

#include "game/camera/player_camera.h"
#include "game/drone/drone_control.h"
#include "game/game_types.h"
#include "game/hud/hud_control.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "tests/support/test_world.h"

namespace game::test {

// What the hand-over shows at one moment.
struct Situation {
  bool controlable, dronePos, droneActive, cameraDrone, droneShown, laptopShown;
  bool operator==(const Situation&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Situation& s) {
  return o << "{controlable " << s.controlable << ", dronePos " << s.dronePos << ", active "
           << s.droneActive << ", camera " << s.cameraDrone << ", drone " << s.droneShown
           << ", laptop " << s.laptopShown << "}";
}

struct HandoverWorld {
  fr::test::TestWorld w;
  fr::GameObject* player = nullptr;
  PlayerController* pc = nullptr;
  fr::GameObject* drone = nullptr;
  DroneControl* control = nullptr;
  HUDControl* hud = nullptr;
  PlayerCamera* camera = nullptr;
  fr::Animator* anim = nullptr;

  explicit HandoverWorld(fr::Vec3 start = {0, 0, 0}) {
    fr::register_game_types();
    w.load(R"({"objects": [
      {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "scale": [80, 1, 80],
       "components": [{"type": "BoxCollider"}]},
      {"template": "templates/player.json", "name": "Player", "position": )" +
           fr::test::json_vec3(start) + R"(,
       "overrides": {"PlayerController.ground": "Ground", "PlayerController.drone": "Drone"}},
      {"template": "templates/drone.json", "overrides": {"DroneControl.droneHand": "Player/DroneHand"}},
      {"template": "templates/hud.json", "overrides": {"HUDControl.pc": "Player"}},
      {"template": "templates/camera_rig.json", "position": [0, 2, -3], "overrides": {
        "PlayerCamera.target": "Player", "PlayerCamera.drone": "Drone",
        "PlayerCamera.upperBar": "HUD/UpperBarHolder/UpperBar",
        "PlayerCamera.downBar": "HUD/DownBarHolder/DownBar", "PlayerCamera.fader": "HUD/Fader"}}
    ]})");
    player = w->find("Player");
    pc = player->get_component<PlayerController>();
    anim = player->get_component<fr::Animator>();
    drone = w->find_path("Drone");
    control = drone->get_component<DroneControl>();
    hud = w->find("HUD")->get_component<HUDControl>();
    camera = w->find("CameraRig")->get_component<PlayerCamera>();
  }

  Situation situation() const {
    return {pc->controlable, pc->dronePos,         control->isActive,
            camera->isDrone, drone->active_self(), pc->laptop->active_self()};
  }
  bool layer2(std::string_view state) const {
    return anim->current_state(2).is_name(state) || anim->next_state(2).is_name(state);
  }
  bool playersIgnoreDrone() {
    return w->physics().get_ignore_layer_collision(w->layer("Player"), w->layer("Drone"));
  }
  void stick(float x, float y) {
    w->input().set_virtual_axis("Horizontal", x);
    w->input().set_virtual_axis("Vertical", y);
  }
  // Steps until the condition holds, at most seconds; false when it never did.
  template <class F>
  bool run_until(F done, float seconds = 10) {
    for (int i = 0; i < static_cast<int>(seconds / fr::test::kDt); ++i) {
      if (done()) return true;
      w.step();
    }
    return done();
  }
  // Presses "Drone" and waits until the drone is flown.
  bool launch() {
    w.press("Drone");
    return run_until([this] { return control->isActive; });
  }
  // Presses "Drone" and waits until the player has control again.
  bool end() {
    w.press("Drone");
    return run_until([this] { return pc->controlable; });
  }
};

}  // namespace game::test

// A player for the parkour move tests: mover, animator with a small action controller, ground
// detector, probe and controller, on flat ground. The ground detector is switched off so that a
// test decides whether the player counts as grounded.
#pragma once

#include <string>
#include <vector>

#include "game/player/ground_ditector.h"
#include "game/player/player_controller.h"
#include "game/player/register.h"
#include "platform/animation.h"
#include "tests/game/parkour/parkour_test_support.h"

namespace game::test {

// Layer 1 holds every state the moves cross-fade to; the parkour states are tagged "Parkour",
// return to "Null" at 90 % and carry a ParkourFix of (0, 0), except "ClimbOver" (0.3, 0.5).
// A cross-fade out of "Null" lasts its normalised duration times nullLength seconds.
inline std::string ActionController(float nullLength = 1) {
  auto state = [](const std::string& name, const std::string& tag, float length,
                  const std::string& fix) {
    std::string s = R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "length": )" +
                    std::to_string(length);
    if (!fix.empty()) s += R"(, "hooks": [{"type": "ParkourFix", "parkourFix": )" + fix + "}]";
    return s + R"(, "transitions": [{"to": "Null", "exit_time": 0.9, "duration": 0.1}]})";
  };
  std::string states = R"({"name": "Null", "length": )" + std::to_string(nullLength) + "}";
  for (const char* s : {"Run_Jump", "Jog_Jump", "SuperFall1", "SuperFall2", "SuperFall3",
                        "SuperFall4", "Fall_InPlace", "HardLand"}) {
    states += ", " + state(s, "", 0.8f, "");
  }
  for (const char* s : {"Climb_1", "Climb_2", "Climb_3"}) {
    states += ", " + state(s, "Parkour", 1.2f, "[0, 0]");
  }
  states += ", " + state("ClimbOver", "Parkour", 0.9f, "[0.3, 0.5]");
  for (const char* s : {"StepUp_1", "StepUp_2", "StepUp_3"}) {
    states += ", " + state(s, "Parkour", 0.7f, "[0, 0]");
  }
  for (const char* s : {"Slide_2", "Slide_3", "Slide_4", "Slide_5"}) {
    states += ", " + state(s, "Parkour", 1.0f, "[0, 0]");
  }
  return R"({"parameters": [
      {"name": "controllable", "type": "bool"}, {"name": "grounded", "type": "bool"},
      {"name": "sprint", "type": "bool"}, {"name": "lastHeight", "type": "float"},
      {"name": "velX", "type": "float"}, {"name": "moveY", "type": "float"},
      {"name": "ladder", "type": "float"}, {"name": "turn", "type": "int"}],
    "layers": [
      {"name": "Locomotion", "default": "Idle",
       "states": [{"name": "Idle", "length": 1, "loop": true}]},
      {"name": "Action", "default": "Null", "states": [)" +
         states + "]}]}";
}

struct PlayerRig {
  ParkourWorld pw;
  fr::GameObject* player = nullptr;
  PlayerController* pc = nullptr;
  fr::Animator* anim = nullptr;
  fr::CharacterController* mover = nullptr;
  GroundDitector* ground = nullptr;
  ParkourInfo* probe = nullptr;

  explicit PlayerRig(fr::Vec3 start = {0, 0, 0}, float yaw = 0, float nullLength = 1) {
    register_player_types();
    pw.Box("Ground", {-30, -1, -30}, {30, 0, 30});
    fr::AnimatorController& c =
        pw.w->animation().load_controller("actions.json", ActionController(nullLength));
    player = &pw.w->create_object("Player");
    player->transform().set_position(start);
    player->transform().set_euler_angles({0, yaw, 0});
    mover = &player->add_component<fr::CharacterController>();
    mover->set_radius(0.3f);
    mover->set_height(1.8f);
    mover->set_center({0, 0.9f, 0});
    anim = &player->add_component<fr::Animator>();
    anim->set_controller(&c);
    ground = &player->add_component<GroundDitector>();
    ground->set_enabled(false);
    ground->isGrounded = true;
    probe = &player->add_component<ParkourInfo>();
    pc = &player->add_component<PlayerController>();
    pc->controlable = true;
    pc->jumpVel = {1.2f, 4};
    pc->gravity = {9.8f, 9.8f};
    pc->GroundLayer = fr::LayerMask{1u << 0};
    pw.step();
  }

  template <class T>
  T& Field(std::string_view name) {
    return field<T>(*pc, name);
  }
  fr::Transform& Point() { return Field<fr::Ref<fr::GameObject>>("parkourPoint")->transform(); }
  double Now() { return pw.w->time().time; }
  void step(int frames = 1) { pw.step(frames); }

  // Runs frames until the move's routine has given the mover back and the action layer rests.
  void Settle(int max_frames = 600) {
    step(6);  // past the start delay of a climb or a slide
    for (int i = 0; i < max_frames; ++i) {
      if (mover->enabled() && !Field<bool>("pMove") && anim->current_state(1).is_name("Null") &&
          !anim->is_in_transition(1)) {
        return;
      }
      step();
    }
    ADD_FAILURE() << "the move did not end";
  }
};

}  // namespace game::test

// State-entry hook on the player's drone animation states: announces one step of the hand-over
// between player and drone, carried out by the player after a delay.
#pragma once

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/fields.h"

namespace game {

class DroneAnimState : public fr::StateHook {
 public:
  enum class droneState {
    droneTake = 0,
    droneThrow = 1,
    Laptop = 2,
    ControlOn = 3,
    ControlOff = 4
  };

  std::string validate() const override;
  static void declare(fr::Fields<DroneAnimState>& f) {
    f.field("state", &DroneAnimState::state);
    f.field("time", &DroneAnimState::time);
  }

  void on_state_enter(fr::Animator& animator, const fr::AnimatorStateInfo& info,
                      int layer) override;

  droneState state = droneState::droneTake;
  float time = 0;  // seconds between entering the state and carrying out the step
};

inline const std::vector<std::string>& enum_names(DroneAnimState::droneState) {
  static const std::vector<std::string> names{"droneTake", "droneThrow", "Laptop", "ControlOn",
                                              "ControlOff"};
  return names;
}

}  // namespace game

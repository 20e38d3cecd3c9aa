// The menu's switch for the hints of the HUD (the settings key "hints"), beside the graphics
// settings of the main menu and the pause panel: its label reads "Enabled" or "Disabled".
#pragma once

#include "platform/fields.h"
#include "platform/scene.h"

namespace fr {
class Text;
}

namespace game {

class HintsSwitch : public fr::Behaviour {
 public:
  static void declare(fr::Fields<HintsSwitch>& f);

  void start() override;
  // The pause panel holds it too.
  bool runs_while_paused() const override { return true; }

  // Button entry point: hints on when they were off, and off when they were on.
  void ToggleHints();

  fr::Ref<fr::Text> label;

 private:
  void ShowState();
};

}  // namespace game

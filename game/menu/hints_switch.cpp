/*
 * Flips the hints setting when a button asks and rewrites the label from the setting itself, at
 * start and after each flip, so no copy can drift.
 */
#include "game/menu/hints_switch.h"

#include "game/hud/hints.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {

void HintsSwitch::declare(fr::Fields<HintsSwitch>& f) {
  f.field("label", &HintsSwitch::label);
  f.method("ToggleHints", &HintsSwitch::ToggleHints);
}

void HintsSwitch::start() {
  ShowState();
}

void HintsSwitch::ToggleHints() {
  SetHintsOn(world(), !HintsOn(world()));
  ShowState();
}

void HintsSwitch::ShowState() {
  if (label) label->text = HintsOn(world()) ? "Enabled" : "Disabled";
}

}  // namespace game

/*
 * Picks which control hint to show, words it for the device in use and fades its box in and out.
 * Hints::update first asks Allowed whether a hint may show at all, then either ages the current
 * one or, once the pause is over, takes the first unseen move that Possible accepts. Show builds
 * the text through HintText, which reads the input bindings and the on-screen controls. What has
 * been seen lives in the settings store, so it is shared by the free functions and the behaviour
 * rather than held in the object.
 */
#include "game/hud/hints.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "game/drone/drone_control.h"
#include "game/guards/enemy_ai_control.h"
#include "game/guards/enemy_fov.h"
#include "game/hud/hud_control.h"
#include "game/parkour/parkour_info.h"
#include "game/player/ground_ditector.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"
#include "platform/math.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {
namespace {

// A stick pushed this far moves the runner: a parkour hint needs it heading somewhere.
constexpr float kMoving = 0.2f;

// The control of each move and what it does.
struct HintControl {
  const char* control;  // a button, or the axis of a stick
  bool axis;            // a stick: pushed in one direction, or any with the second axis
  const char* axis2;    // the stick's other axis when any direction picks (empty for none)
  const char* what;
};
// Indexed by HintMove, so the rows must stay in the order of that enum.
constexpr std::array<HintControl, kHintMoveCount> kHintControls{{
    {"Fight", false, "", "take the guard down"},
    {"Vertical", true, "", "climb the ladder"},
    {"Jump", false, "", ""},  // the parkour move ahead
    {"Drone", false, "", "launch the drone"},
    {"EmoteX", true, "EmoteY", "pick an emote, let go to play it"},
}};

// One bit per device, so a move's seen devices fit in one number: keyboard and touch together
// store 1 + 4 = 5. The numbers are kept in the settings, so changing them would change the meaning
// of values already stored.
int DeviceBit(fr::InputDevice device) {
  switch (device) {
    case fr::InputDevice::gamepad:
      return 2;
    case fr::InputDevice::touch:
      return 4;
    default:
      return 1;
  }
}

const char* SeenKey(HintMove move) {
  return kHintSeenKeys[static_cast<size_t>(move)];
}

// A key as its cap reads.
std::string KeyLabel(const std::string& key) {
  if (key == "LeftShift" || key == "RightShift") return "Shift";
  if (key == "LeftControl") return "Ctrl";
  if (key == "Return") return "Enter";
  if (key == "Up" || key == "Down" || key == "Left" || key == "Right") return key + " arrow";
  // The size test lets through one character after the prefix: "Alpha1" reads "1", while a longer
  // name falls through unchanged.
  if (key.size() == 6 && key.starts_with("Alpha")) return key.substr(5);
  return key;
}

// "LeftShoulder" -> "Left Shoulder".
std::string Words(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // A space goes in only where a capital follows a small letter, so a run of capitals stays
    // together: "DPadUp" gives "DPad Up".
    if (i > 0 && std::isupper(static_cast<unsigned char>(name[i])) &&
        std::islower(static_cast<unsigned char>(name[i - 1])))
      out += ' ';
    out += name[i];
  }
  return out;
}

// "A", "J or L", "I, J, K or L".
std::string OneOf(std::vector<std::string> names) {
  // Sorting puts equal names side by side, which unique needs to drop the duplicates that
  // AxisPhrase passes in.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " or " : ", ";
    out += names[i];
  }
  return out;
}

std::string PadStick(const std::string& axis) {
  if (axis.starts_with("Left")) return "the left stick";
  if (axis.starts_with("Right")) return "the right stick";
  if (axis == "TriggerLeft") return "the left trigger";
  if (axis == "TriggerRight") return "the right trigger";
  return "the " + Words(axis);
}

// The way a stick is pushed to raise the axis.
std::string Direction(const std::string& axis, bool inverted) {
  // Only the axis name tells up and down from left and right: one ending in "Y" or called
  // "Vertical" counts as upright, any other as sideways.
  const bool vertical = axis.ends_with("Y") || axis == "Vertical";
  if (vertical) return inverted ? " down" : " up";
  return inverted ? " left" : " right";
}

// Whether nothing above the element turns its controls off (the hidden drone controls).
bool Live(const fr::Component& c) {
  const fr::CanvasGroup* group = c.object().get_component_in_parent<fr::CanvasGroup>();
  return !group || group->interactable;
}

std::string LabelIn(const fr::Component& c) {
  const fr::Text* t = c.object().get_component_in_children<fr::Text>();
  return t ? t->text : std::string();
}

// The on-screen button that feeds the virtual button, by its label.
std::string TouchButtonLabel(fr::World& w, const std::string& button) {
  // A live button's label wins at once. A labelled button that is switched off is kept as second
  // choice, and with no label at all the virtual button's name is used in capitals, "Jump" as
  // "JUMP".
  std::string fallback;
  for (const fr::TouchButton* b : w.find_components<fr::TouchButton>()) {
    if (b->button != button) continue;
    const std::string label = LabelIn(*b);
    if (label.empty()) continue;
    if (Live(*b)) return label;
    if (fallback.empty()) fallback = label;
  }
  if (!fallback.empty()) return fallback;
  std::string upper = button;
  for (char& ch : upper)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return upper;
}

// The on-screen stick that feeds the axis: "the EMOTE stick" by its label, else the move stick.
std::string TouchStick(fr::World& w, const std::string& axis) {
  for (const fr::Joystick* j : w.find_components<fr::Joystick>()) {
    if (j->horizontal_axis != axis && j->vertical_axis != axis) continue;
    // A stick that is switched off is passed over, so two sticks on the same axis do not compete
    // when only one can be used.
    if (!Live(*j)) continue;
    const std::string label = LabelIn(*j);
    return label.empty() ? "the move stick" : "the " + label + " stick";
  }
  return "the move stick";
}

// Names the first binding of the device. A gamepad or keyboard without a binding for the button
// falls through to the touch wording, so there is a phrase in each case.
std::string ButtonPhrase(fr::World& w, const std::string& button, fr::InputDevice device) {
  const fr::ButtonBinding* b = w.input().button_binding(button);
  if (device == fr::InputDevice::gamepad && b && !b->gamepad_buttons.empty())
    return "Press " + Words(b->gamepad_buttons.front());
  if (device == fr::InputDevice::keyboard && b && !b->keys.empty())
    return "Press " + KeyLabel(b->keys.front());
  return "Tap " + TouchButtonLabel(w, button);
}

// With a second axis any direction will do, so the keys of both sides of both axes are listed and
// no direction is added. With one axis only the way that raises it is named. For the emote stick
// bound to I, J, K and L this gives "Hold I, J, K or L"; for a ladder with W as the first positive
// key, "Hold W".
std::string AxisPhrase(fr::World& w, const HintControl& c, fr::InputDevice device) {
  const fr::AxisBinding* a = w.input().axis_binding(c.control);
  const fr::AxisBinding* a2 = *c.axis2 ? w.input().axis_binding(c.axis2) : nullptr;
  const bool anyWay = *c.axis2 != 0;
  if (device == fr::InputDevice::keyboard && a && !a->positive_keys.empty()) {
    // This key comes up again in the loop below when any direction will do; OneOf removes the
    // repeat.
    std::vector<std::string> keys{KeyLabel(a->positive_keys.front())};
    for (const fr::AxisBinding* b : {a, a2}) {
      if (!b || !anyWay) continue;
      for (const auto* side : {&b->positive_keys, &b->negative_keys})
        if (!side->empty()) keys.push_back(KeyLabel(side->front()));
    }
    return "Hold " + OneOf(keys);
  }
  if (device == fr::InputDevice::gamepad && a && !a->gamepad_axis.empty()) {
    const std::string stick = PadStick(a->gamepad_axis);
    return "Push " + stick + (anyWay ? "" : Direction(a->gamepad_axis, a->invert_gamepad));
  }
  const std::string stick = TouchStick(w, c.control);
  // The on-screen stick has no inversion setting here, so the virtual axis name alone gives the
  // direction: "Vertical" reads " up".
  return "Push " + stick + (anyWay ? "" : Direction(c.control, false));
}

const char* ParkourMoveName(ParkourInfo::ParkourState s) {
  using S = ParkourInfo::ParkourState;
  switch (s) {
    case S::climbOver:
      return "climb over";
    case S::vault:
      return "vault over";
    case S::slide:
      return "slide under";
    case S::step:
      return "step up";
    // Also covers the state none, so Show gets a usable phrase when there is no probe.
    default:
      return "climb up";
  }
}

}  // namespace

bool HintsOn(fr::World& world) {
  // A missing key reads as 1, so hints are on until they are switched off.
  return world.settings().get(kHintsKey, 1) != 0;
}

void SetHintsOn(fr::World& world, bool on) {
  world.settings().set(kHintsKey, on ? 1 : 0);
}

bool HintSeen(fr::World& world, HintMove move, fr::InputDevice device) {
  return (world.settings().get(SeenKey(move)) & DeviceBit(device)) != 0;
}

void MarkHintSeen(fr::World& world, HintMove move, fr::InputDevice device) {
  fr::Settings& store = world.settings();
  // The new bit is merged into the stored ones; a plain set would forget the other devices.
  store.set(SeenKey(move), store.get(SeenKey(move)) | DeviceBit(device));
}

fr::InputDevice PlayerDevice(fr::World& world) {
  const fr::InputDevice d = world.input().last_device();
  if (d != fr::InputDevice::none) return d;
  return world.touch_controls_wanted() ? fr::InputDevice::touch : fr::InputDevice::keyboard;
}

std::string HintText(fr::World& world, HintMove move, fr::InputDevice device,
                     const std::string& parkourMove) {
  const HintControl& c = kHintControls[static_cast<size_t>(move)];
  const std::string how =
      c.axis ? AxisPhrase(world, c, device) : ButtonPhrase(world, c.control, device);
  // Joins both halves, for example "Press Space to vault over". The table's text for the parkour
  // move is empty because the caller supplies it.
  return how + " to " + (move == HintMove::parkour ? parkourMove : std::string(c.what));
}

void Hints::declare(fr::Fields<Hints>& f) {
  f.field("hud", &Hints::hud)
      .field("panel", &Hints::panel)
      .field("label", &Hints::label)
      .field("demoMark", &Hints::demoMark)
      .field("showFor", &Hints::showFor)
      .field("seenAfter", &Hints::seenAfter)
      .field("gap", &Hints::gap)
      .field("fadeSpeed", &Hints::fadeSpeed)
      .state("pc", &Hints::pc)
      .state("current", &Hints::current)
      .state("shownDevice", &Hints::shownDevice)
      .state("marked", &Hints::marked)
      .state("shown", &Hints::shown)
      .state("wait", &Hints::wait)
      .state("parkourMove", &Hints::parkourMove);
}

std::string Hints::validate() const {
  if (!panel) return "panel: the hint's box must be set";
  if (!label) return "label: the hint's text must be set";
  // Keeping seenAfter within showFor means a hint that runs its full time is marked before it
  // hides; otherwise it would come back after each gap.
  return fr::first_problem({fr::range_problem("showFor", showFor, 0.5f, 60),
                            fr::range_problem("seenAfter", seenAfter, 0, showFor),
                            fr::range_problem("gap", gap, 0, 60),
                            fr::range_problem("fadeSpeed", fadeSpeed, 0.1f, 100)});
}

void Hints::start() {
  const fr::GameObject* player = world().find_with_tag("Player");
  pc.reset(player ? player->get_component<PlayerController>() : nullptr);
  if (panel) panel->alpha = 0;
  // The first hint waits out a full gap too.
  wait = gap;
}

bool Hints::Allowed() const {
  fr::World& w = world();
  // The test of pc comes first because the lines below, and Possible and Show after them, use it
  // without checking again.
  if (!HintsOn(w) || !pc || !pc->controlable) return false;
  if (pc->drone && pc->drone->isActive) return false;
  if (demoMark && demoMark->active_in_hierarchy()) return false;
  return !(hud && hud->emoteWheel && hud->emoteWheel->alpha > 0);
}

// Needs pc to be set, which update ensures by calling Allowed first.
bool Hints::Possible(HintMove move) const {
  const fr::GameObject& player = pc->object();
  const GroundDitector* ground = player.get_component<GroundDitector>();
  const fr::Animator* anim = player.get_component<fr::Animator>();
  const bool grounded = ground && ground->isGrounded;
  // No parkour move, takedown or ladder exit holds the action layer.
  const bool free = anim && anim->current_state(1).is_name("Null");
  switch (move) {
    case HintMove::takedown: {
      if (!pc->NearestEnemy) return false;
      const EnemyFOV* fov = pc->NearestEnemy->get_component<EnemyFOV>();
      const EnemyAIControl* ai = pc->NearestEnemy->get_component<EnemyAIControl>();
      // In the takedown zone behind the guard, where its eyes do not reach.
      return fov && fov->canstealth && !(ai && ai->isStealthKillingVictim);
    }
    case HintMove::ladder:
      return pc->canLadder && !pc->isLadder;
    case HintMove::parkour: {
      const ParkourInfo* probe = player.get_component<ParkourInfo>();
      const fr::Input& in = world().input();
      // The stronger of the two axes counts: 0.1 and 0.3 give 0.3, which is above kMoving, while
      // 0.1 and 0.15 are not enough.
      const float push =
          std::max(std::abs(in.axis_raw("Horizontal")), std::abs(in.axis_raw("Vertical")));
      return probe && probe->state != ParkourInfo::ParkourState::none && grounded && free &&
             !pc->canLadder && !pc->isLadder && push > kMoving;
    }
    case HintMove::drone:
      // The launch check runs last, after the conditions on the ground, the ladder and the
      // animation have held.
      return pc->drone && grounded && !pc->isLadder && anim &&
             anim->current_state(2).is_tag("Null") && pc->DroneLaunchClear();
    case HintMove::emote:
      return grounded && free && !pc->isLadder;
  }
  return false;
}

// The limit lets one search serve two uses: kHintMoveCount looks through all moves, while the
// current move's index looks only at those that go before it.
int Hints::NextHint(fr::InputDevice device, int before) const {
  fr::World& w = world();
  for (int m = 0; m < before; ++m) {
    const HintMove move = static_cast<HintMove>(m);
    if (!HintSeen(w, move, device) && Possible(move)) return m;
  }
  return -1;
}

void Hints::Show(int move, fr::InputDevice device) {
  current = move;
  shownDevice = static_cast<int>(device);
  // The mark and the timer start afresh, so a hint that replaces another must itself stay up for
  // seenAfter before it counts as seen.
  marked = false;
  shown = 0;
  const HintMove m = static_cast<HintMove>(move);
  if (m == HintMove::parkour) {
    const ParkourInfo* probe = pc->get_component<ParkourInfo>();
    // The name is taken once, when the hint appears, so the line does not change while the player
    // reads it, even if the probe's state does.
    parkourMove = ParkourMoveName(probe ? probe->state : ParkourInfo::ParkourState::none);
  }
  if (label) label->text = HintText(world(), m, device, parkourMove);
}

void Hints::Hide() {
  // Only the choice is cleared. The label keeps its text so the line stays readable while update
  // fades the box.
  current = -1;
  wait = gap;
}

void Hints::update() {
  fr::World& w = world();
  const float dt = w.time().delta_time;
  // The hint is marked before Hide clears current, which the mark needs. It is marked for
  // shownDevice, the device it was worded for, not the one in use now.
  if (!Allowed()) {
    // Play took the moment over (the drone launched, the wheel opened): the hint did its work.
    if (current >= 0 && !marked && HintsOn(w) && pc)
      MarkHintSeen(w, static_cast<HintMove>(current), static_cast<fr::InputDevice>(shownDevice));
    if (current >= 0) Hide();
    // A moment to look around once control comes back.
    wait = gap;
  } else {
    const fr::InputDevice device = PlayerDevice(w);
    if (current >= 0 && static_cast<int>(device) != shownDevice) {
      // Another device: its own hints, from the next frame.
      Hide();
      // Cancels the gap that Hide has just set.
      wait = 0;
    } else if (current >= 0) {
      // With the default times a hint is marked after 1.5 seconds and stays until 5; being marked
      // does not take it down.
      shown += dt;
      if (!marked && shown >= seenAfter) {
        MarkHintSeen(w, static_cast<HintMove>(current), device);
        marked = true;
      }
      // A move the place offers now goes before one possible nearly anywhere.
      const int sooner = NextHint(device, current);
      // A move earlier in the order takes over at once, without the gap. If the hint it replaces
      // was not yet marked, that one can show again later.
      if (sooner >= 0)
        Show(sooner, device);
      else if (shown >= showFor)
        Hide();
    } else {
      // Once at zero the wait stays there, so the search repeats on each update until some move is
      // possible.
      wait = std::max(0.0f, wait - dt);
      if (wait <= 0) {
        const int next = NextHint(device, kHintMoveCount);
        if (next >= 0) Show(next, device);
      }
    }
  }
  // Runs on both paths, so a hint that is no longer allowed fades instead of vanishing. At the
  // default speed of 4 a full fade takes a quarter of a second.
  if (panel) panel->alpha = fr::move_towards(panel->alpha, current >= 0 ? 1 : 0, fadeSpeed * dt);
}

}  // namespace game

// Hints for a new player: the first time a move becomes possible (a parkour move ahead, a
// ladder's foot, a guard to take down from behind, room to launch the drone, the emote stick),
// a short line names the control for the device the player uses (a key, a gamepad control or an
// on-screen control) for a few seconds, once per move and device. The seen hints are kept in the
// settings store, one key per move holding a bit per device; the key "hints" turns them off (0).
#pragma once

#include <array>
#include <string>

#include "platform/fields.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace fr {
class CanvasGroup;
class Text;
class World;
}  // namespace fr

namespace game {

class HUDControl;
class PlayerController;

// The moves in the order a hint for them goes first: a move that the place offers (a guard, a
// ladder, an obstacle) before the ones that are possible nearly anywhere.
enum class HintMove { takedown, ladder, parkour, drone, emote };
inline constexpr int kHintMoveCount = 5;

// The settings keys: the switch, and one per move with the devices that saw its hint.
inline constexpr const char* kHintsKey = "hints";
inline constexpr std::array<const char*, kHintMoveCount> kHintSeenKeys{
    "hintTakedown", "hintLadder", "hintParkour", "hintDrone", "hintEmote"};

bool HintsOn(fr::World& world);
void SetHintsOn(fr::World& world, bool on);
// Whether the hint of that move was seen on that device, and marking it seen.
bool HintSeen(fr::World& world, HintMove move, fr::InputDevice device);
void MarkHintSeen(fr::World& world, HintMove move, fr::InputDevice device);

// The device the player works the game with: the one used last, or before any use the touch
// screen where the touch controls are wanted and the keyboard elsewhere.
fr::InputDevice PlayerDevice(fr::World& world);

// The text of a move's hint for a device, from the input bindings and the on-screen controls
// (the parkour hint names the move the obstacle ahead gives).
std::string HintText(fr::World& world, HintMove move, fr::InputDevice device,
                     const std::string& parkourMove = "climb up");

// The behaviour on the hint's box in the HUD.
class Hints : public fr::Behaviour {
 public:
  static void declare(fr::Fields<Hints>& f);
  std::string validate() const override;

  void start() override;
  void update() override;

  fr::Ref<HUDControl> hud;           // the HUD: its emote wheel hides the hint while it shows
  fr::Ref<fr::CanvasGroup> panel;    // the hint's box
  fr::Ref<fr::Text> label;           // its text
  fr::Ref<fr::GameObject> demoMark;  // while it shows, the demo plays: no hints
  float showFor = 5;                 // seconds a hint stays
  float seenAfter = 1.5f;            // seconds after which a hint counts as seen
  float gap = 1;                     // seconds between two hints
  float fadeSpeed = 4;               // alpha per second

  // The move whose hint shows (-1 for none).
  int Showing() const { return current; }

 private:
  // Whether the move is possible for the player now.
  bool Possible(HintMove move) const;
  // The first unseen possible move on the device, before `before` in the order (-1 for none).
  int NextHint(fr::InputDevice device, int before) const;
  void Show(int move, fr::InputDevice device);
  void Hide();
  // Whether nothing keeps hints away now: switched on, the player on foot with control, no
  // demo, no emote wheel.
  bool Allowed() const;

  fr::Ref<PlayerController> pc;
  int current = -1;
  int shownDevice = 0;  // the device the current hint was chosen for (InputDevice)
  bool marked = false;  // the current hint has been marked seen
  float shown = 0;      // seconds the current hint has shown
  float wait = 0;       // seconds until the next hint may show
  std::string parkourMove;
};

}  // namespace game

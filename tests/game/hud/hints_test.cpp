// The hints of the HUD in a small level with the game's player, HUD and the one thing a move
// needs (a guard, a ladder, a wall, the drone, open ground): each move's hint shows where the
// move becomes possible, names the control of the device in use, once per move and device; the
// seen hints outlive the game, and the menu's switch turns them off.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/hud/hints.h"
#include "game/menu/hints_switch.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "tests/engine/temp_dir.h"
#include "tests/game/player/player_world.h"
#include "tests/support/test_world.h"

namespace game::test {
namespace {

using fr::InputDevice;
using fr::Vec3;

constexpr int kAllDevices = 7;
constexpr fr::Vec3 kLadderFoot{0, 0, 1.4f};  // inside the mount volume of a ladder at z 2
constexpr fr::Vec3 kAwayFromLadder{0, 0, -3};

struct Place {
  const char* what;
  HintMove move;
  std::string objects;  // what the place holds besides the ground, comma-separated
  Vec3 start;
  bool drone;
  bool walk;  // the runner walks ahead with the stick
  const char* keyboard;
  const char* gamepad;
  const char* touch;
};

const std::string kLadder = R"({"template": "templates/ladder.json", "position": [0, 0, 2]})";

const Place kPlaces[] = {
    {"behind a guard",
     HintMove::takedown,
     R"({"template": "templates/guard.json", "name": "Guard", "position": [0, 0, 3]})",
     {0, 0, 1.8f},
     false,
     false,
     "Press F to take the guard down",
     "Press X to take the guard down",
     "Tap FIGHT to take the guard down"},
    {"at a ladder's foot", HintMove::ladder, kLadder, kLadderFoot, false, false,
     "Hold W to climb the ladder", "Push the left stick up to climb the ladder",
     "Push the move stick up to climb the ladder"},
    {"running at a wall",
     HintMove::parkour,
     level_box("Wall", {-3, 0, 2.5f}, {3, 2, 3.5f}),
     {0, 0, 0},
     false,
     true,
     "Press Space to climb up",
     "Press A to climb up",
     "Tap JUMP to climb up"},
    {"on open ground with the drone",
     HintMove::drone,
     "",
     {0, 0, 0},
     true,
     false,
     "Press Q to launch the drone",
     "Press Y to launch the drone",
     "Tap DRONE to launch the drone"},
    {"on open ground",
     HintMove::emote,
     "",
     {0, 0, 0},
     false,
     false,
     "Hold I, J, K or L to pick an emote, let go to play it",
     "Push the right stick to pick an emote, let go to play it",
     "Push the EMOTE stick to pick an emote, let go to play it"},
};

struct HintWorld {
  fr::test::TestWorld w;
  Hints* hints = nullptr;
  fr::GameObject* player = nullptr;

  // store: the settings file, or empty for one in memory.
  HintWorld(const std::string& objects, Vec3 start, bool drone = false,
            const std::string& store = {}) {
    register_types();
    if (!store.empty()) w->set_settings(std::make_unique<fr::Settings>(store));
    std::string scene =
        R"({"objects": [)" + level_box("Ground", {-30, -1, -30}, {30, 0, 30}, "Ground") + "," +
        (objects.empty() ? "" : objects + ",") +
        R"({"name": "Cam", "tag": "MainCamera", "position": [0, 4, -8]},
      {"template": "templates/player.json", "name": "Player", "position": )" +
        fr::test::json_vec3(start) + R"(, "overrides": {)" +
        (drone ? R"("PlayerController.drone": "Drone", )" : "") +
        R"("PlayerController.ground": "Ground"}},)" +
        (drone ? R"({"template": "templates/drone.json", "overrides":
                                      {"DroneControl.droneHand": "Player/DroneHand"}},)"
               : "") +
        R"({"template": "templates/hud.json", "overrides": {"HUDControl.pc": "Player"}}
    ]})";
    w.load(scene);
    hints = w->find_path("HUD/Hint")->get_component<Hints>();
    // Shorter than in the game, so the tests go quicker.
    hints->showFor = 2;
    player = w->find("Player");
  }

  fr::Settings& store() { return w->settings(); }
  // Every move but this one has been seen on every device.
  void onlyUnseen(HintMove move) {
    for (int m = 0; m < kHintMoveCount; ++m)
      if (m != static_cast<int>(move))
        store().set(kHintSeenKeys[static_cast<size_t>(m)], kAllDevices);
  }
  std::string text() { return w->find_path("HUD/Hint/Label")->get_component<fr::Text>()->text; }
  float alpha() { return w->find_path("HUD/Hint")->get_component<fr::CanvasGroup>()->alpha; }

  // The player picks up a device: a key nobody binds, a gamepad button, a touch on the sky.
  void use(InputDevice device) {
    switch (device) {
      case InputDevice::keyboard:
        w.feed([](fr::Input& in) { in.press_key("Tab"); });
        break;
      case InputDevice::gamepad:
        w.feed([](fr::Input& in) { in.set_gamepad_button("Back", true); });
        w.step();
        w.feed([](fr::Input& in) { in.set_gamepad_button("Back", false); });
        break;
      default:
        w.feed([](fr::Input& in) { in.touch_event(5, fr::TouchPhase::began, {900, 650}); });
        w.step();
        w.feed([](fr::Input& in) { in.touch_event(5, fr::TouchPhase::ended, {900, 650}); });
        break;
    }
    w.step();
  }
  // Steps until the move's hint shows, at most that long: whether it showed in that time.
  bool showsWithin(HintMove move, float seconds) {
    for (int f = 0; f < static_cast<int>(seconds / fr::test::kDt); ++f) {
      if (hints->Showing() == static_cast<int>(move)) return true;
      w.step();
    }
    return hints->Showing() == static_cast<int>(move);
  }
  int seen(HintMove move) { return store().get(kHintSeenKeys[static_cast<size_t>(move)]); }
  void placePlayer(Vec3 p) {
    player->transform().set_position(p);
    w.step(30);
  }
};

TEST(Hints, EachMoveShowsWhereItBecomesPossibleOncePerDeviceWithThatDevicesControl) {
  for (const Place& p : kPlaces) {
    SCOPED_TRACE(p.what);
    HintWorld h(p.objects, p.start, p.drone);
    h.onlyUnseen(p.move);
    if (p.walk) h.w->input().set_virtual_axis("Vertical", 1);
    // The touch screen first: a desktop's keys still count after a touch.
    const std::pair<InputDevice, const char*> devices[] = {{InputDevice::touch, p.touch},
                                                           {InputDevice::keyboard, p.keyboard},
                                                           {InputDevice::gamepad, p.gamepad}};
    int bits = 0;
    for (const auto& [device, text] : devices) {
      h.use(device);
      ASSERT_TRUE(h.showsWithin(p.move, 4)) << "no hint on device " << static_cast<int>(device);
      EXPECT_EQ(h.text(), text);
      // It goes after its seconds and does not come back on this device.
      h.w.run_for(h.hints->showFor + 0.1f);
      EXPECT_NE(h.hints->Showing(), static_cast<int>(p.move));
      EXPECT_FALSE(h.showsWithin(p.move, 2));
      bits |= device == InputDevice::touch ? 4 : device == InputDevice::keyboard ? 1 : 2;
      EXPECT_EQ(h.seen(p.move), bits);
    }
    EXPECT_EQ(h.alpha(), 0) << "the box has faded out";
  }
}

// Where the move is not possible, or play has the screen, its hint stays away.
TEST(Hints, NoneShowsWhereTheMoveIsNotPossibleOrWhileTheDemoPlays) {
  struct Quiet {
    const char* what;
    HintMove move;
    std::string objects;
    Vec3 start;
    bool drone;
    bool demo;
  };
  const Quiet places[] = {
      {"in front of a guard that faces the runner",
       HintMove::takedown,
       R"({"template": "templates/guard.json", "name": "Guard", "position": [0, 0, 3],
           "rotation": [0, 180, 0]})",
       {0, 0, 1.8f},
       false,
       false},
      {"standing still at a wall",
       HintMove::parkour,
       level_box("Wall", {-3, 0, 2.5f}, {3, 2, 3.5f}),
       {0, 0, 1.4f},
       false,
       false},
      {"a wall where the drone would fly",
       HintMove::drone,
       level_box("Wall", {0.45f, 0.5f, -1}, {3, 4, 3}),
       {0, 0, 0},
       true,
       false},
      {"without a drone", HintMove::drone, "", {0, 0, 0}, false, false},
      {"while the demo plays", HintMove::emote, "", {0, 0, 0}, false, true},
  };
  for (const Quiet& q : places) {
    SCOPED_TRACE(q.what);
    HintWorld h(q.objects, q.start, q.drone);
    h.onlyUnseen(q.move);
    h.w->find_path("HUD/DemoLabel")->set_active(q.demo);
    h.use(InputDevice::keyboard);
    EXPECT_FALSE(h.showsWithin(q.move, 5));
    EXPECT_EQ(h.hints->Showing(), -1);
    EXPECT_EQ(h.alpha(), 0);
    EXPECT_EQ(h.seen(q.move), 0);
  }
}

// Before the player touched anything: the touch screen on a phone, the keyboard on a desktop.
TEST(Hints, BeforeAnyInputTheHintNamesThePhonesTouchControlOrTheDesktopsKey) {
  for (const bool phone : {true, false}) {
    SCOPED_TRACE(phone ? "phone" : "desktop");
    HintWorld h(kLadder, kLadderFoot);
    h.w->app().mobile = phone;
    ASSERT_TRUE(h.showsWithin(HintMove::ladder, 3));
    EXPECT_EQ(h.text(), phone ? kPlaces[1].touch : kPlaces[1].keyboard);
  }
}

TEST(Hints, TheSeenHintsOutliveTheGameAndASecondVisitToTheLadderShowsNone) {
  fr::testing_support::TempDir dir;
  const std::string store = dir.file("settings.json");
  {
    HintWorld h(kLadder, kLadderFoot, false, store);
    h.onlyUnseen(HintMove::ladder);
    h.use(InputDevice::keyboard);
    ASSERT_TRUE(h.showsWithin(HintMove::ladder, 3));
    h.w.run_for(h.hints->seenAfter + 0.1f);
  }
  HintWorld h(kLadder, kAwayFromLadder, false, store);
  EXPECT_EQ(h.seen(HintMove::ladder), 1) << "read back from the file";
  h.use(InputDevice::keyboard);
  EXPECT_FALSE(h.showsWithin(HintMove::ladder, 2));
  h.placePlayer(kLadderFoot);
  EXPECT_FALSE(h.showsWithin(HintMove::ladder, 4)) << "at the ladder's foot again";
  h.placePlayer(kAwayFromLadder);
  h.placePlayer(kLadderFoot);
  EXPECT_FALSE(h.showsWithin(HintMove::ladder, 4)) << "and once more";
  h.use(InputDevice::gamepad);
  EXPECT_TRUE(h.showsWithin(HintMove::ladder, 3)) << "the gamepad has not seen it";
}

TEST(Hints, AHintThePlaceOffersGoesBeforeOnePossibleAnywhereWhichComesBackLater) {
  HintWorld h(kLadder, kAwayFromLadder);
  h.use(InputDevice::keyboard);
  ASSERT_TRUE(h.showsWithin(HintMove::emote, 3));
  h.w.run_for(0.5f);
  h.placePlayer(kLadderFoot);
  EXPECT_EQ(h.hints->Showing(), static_cast<int>(HintMove::ladder));
  EXPECT_EQ(h.seen(HintMove::emote), 0) << "cut short before it counted as seen";
  EXPECT_TRUE(h.showsWithin(HintMove::emote, h.hints->showFor + h.hints->gap + 1));
}

// The player follows the emote hint: the wheel opens over the hint's corner, the hint gives way
// and counts as seen.
TEST(Hints, TheOpeningEmoteWheelTakesTheHintsPlaceAndTheHintCountsAsSeen) {
  HintWorld h("", {0, 0, 0});
  h.use(InputDevice::keyboard);
  ASSERT_TRUE(h.showsWithin(HintMove::emote, 3));
  h.w.step(10);  // not yet long enough to count as seen
  EXPECT_EQ(h.seen(HintMove::emote), 0);
  h.w.feed([](fr::Input& in) { in.set_key("L", true); });
  h.w.run_for(0.3f);
  EXPECT_GT(h.w->find_path("HUD/EmoteWheel")->get_component<fr::CanvasGroup>()->alpha, 0);
  EXPECT_EQ(h.hints->Showing(), -1);
  EXPECT_EQ(h.seen(HintMove::emote), 1);
}

TEST(Hints, TheSwitchInThePausePanelTurnsThemOffAtOnceAndOnAgain) {
  HintWorld h(kLadder, kLadderFoot);
  h.use(InputDevice::keyboard);
  ASSERT_TRUE(h.showsWithin(HintMove::ladder, 3));
  HintsSwitch* toggle = h.w->find_path("HUD/Pause/Panel/Settings")->get_component<HintsSwitch>();
  ASSERT_NE(toggle, nullptr);
  toggle->ToggleHints();
  EXPECT_EQ(h.store().get(kHintsKey, 1), 0);
  h.w.step();
  EXPECT_EQ(h.hints->Showing(), -1);
  for (int f = 0; f < 600; ++f) {
    h.w.step();
    ASSERT_EQ(h.hints->Showing(), -1) << "frame " << f;
  }
  EXPECT_EQ(h.alpha(), 0);
  EXPECT_EQ(h.seen(HintMove::ladder), 0) << "switched off before it counted as seen";
  toggle->ToggleHints();
  EXPECT_TRUE(h.showsWithin(HintMove::ladder, 3));
}

TEST(Hints, TheMenusHintsButtonSwitchesAndShowsTheStoredState) {
  fr::test::TestWorld w;
  register_types();
  w->scene_loader(*w, "menu");
  w.step();
  fr::GameObject* button = w->find_path("MenuCanvas/Menu/QualityButtons/Hints");
  ASSERT_NE(button, nullptr);
  const fr::Text* value =
      w->find_path("MenuCanvas/Menu/QualityButtons/Hints/Value")->get_component<fr::Text>();
  EXPECT_EQ(value->text, "Enabled") << "on in a store that never heard of hints";
  button->get_component<fr::Button>()->click();
  EXPECT_EQ(value->text, "Disabled");
  EXPECT_EQ(w->settings().get(kHintsKey, 1), 0);
  button->get_component<fr::Button>()->click();
  EXPECT_EQ(value->text, "Enabled");
  EXPECT_EQ(w->settings().get(kHintsKey, 0), 1);
}

// The words come from the bindings: a player's own keys and buttons show in the hint.
TEST(Hints, TheTextNamesTheBoundControls) {
  fr::test::TestWorld w;
  fr::Input& in = w->input();
  in.define_button("Jump", {{"LeftShift"}, {"RightShoulder"}});
  in.define_axis("Vertical", {{"Up"}, {"Down"}, "RightY", true, 3});
  in.define_axis("EmoteX", {{"Alpha2"}, {"Alpha1"}, "LeftX", false, 3});
  in.define_axis("EmoteY", {{"Alpha3"}, {"Alpha4"}, "LeftY", false, 3});
  struct Case {
    HintMove move;
    InputDevice device;
    const char* text;
  };
  const Case cases[] = {
      {HintMove::parkour, InputDevice::keyboard, "Press Shift to vault over"},
      {HintMove::parkour, InputDevice::gamepad, "Press Right Shoulder to vault over"},
      {HintMove::parkour, InputDevice::touch, "Tap JUMP to vault over"},
      {HintMove::ladder, InputDevice::keyboard, "Hold Up arrow to climb the ladder"},
      {HintMove::ladder, InputDevice::gamepad, "Push the right stick down to climb the ladder"},
      {HintMove::emote, InputDevice::keyboard,
       "Hold 1, 2, 3 or 4 to pick an emote, let go to play it"},
      {HintMove::emote, InputDevice::gamepad,
       "Push the left stick to pick an emote, let go to play it"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HintText(*w, c.move, c.device, "vault over"), c.text);
}

}  // namespace
}  // namespace game::test

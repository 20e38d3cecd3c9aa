// The on-screen controls: the movement stick owned by the finger that grabs it, the emote stick
// and its released flag, and the named touch buttons.
#include <gtest/gtest.h>

#include "engine/ui/ui_draw_list.h"
#include "tests/engine/ui/ui_fixture.h"

namespace fr::test {
namespace {

class Controls : public UiTest {
 protected:
  Controls() {
    // The left half of the screen takes the thumb; the stick's base sits low on the left.
    GameObject& area = element("Stick", nullptr, {{0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    stick = &area.add_component<Joystick>();
    GameObject& base =
        element("Base", &area, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {200, 200}});
    GameObject& knob =
        element("Knob", &base, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80}});
    stick->background = base.get_component<UiRect>();
    stick->handle = knob.get_component<UiRect>();
    stick->range = 100;
  }
  float horizontal() { return w->input().axis_raw("Horizontal"); }
  float vertical() { return w->input().axis_raw("Vertical"); }

  Joystick* stick = nullptr;
};

TEST_F(Controls, OneFingerSteersWhileTheOtherLooksAround) {
  // Finger 1 lands on the left half, finger 2 on the right half; both then drag.
  frame([](Input& in) {
    in.touch_event(1, TouchPhase::began, {400, 500});
    in.touch_event(2, TouchPhase::began, {1500, 500});
  });
  EXPECT_TRUE(ui->owns_touch(1));
  EXPECT_FALSE(ui->owns_touch(2));
  EXPECT_FLOAT_EQ(horizontal(), 0);

  frame([](Input& in) {
    in.touch_event(1, TouchPhase::moved, {450, 500});   // half a push to the right
    in.touch_event(2, TouchPhase::moved, {1560, 470});  // a look drag
  });
  EXPECT_FLOAT_EQ(horizontal(), 0.5f);
  EXPECT_FLOAT_EQ(vertical(), 0);
  EXPECT_EQ(stick->pointer(), 1);
  // The second finger's drag is left to the camera: not owned, and its movement is there.
  EXPECT_FALSE(ui->owns_touch(2));
  const Touch* look = nullptr;
  for (const Touch& t : w->input().touches()) {
    if (t.id == 2) look = &t;
  }
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->delta, Vec2(60, -30));

  // The knob shows the push; the base jumped to where the thumb landed.
  EXPECT_EQ(stick->handle->anchored_position, Vec2(50, 0));
  EXPECT_NEAR(stick->background->screen_center().x, 400, 1e-3f);

  // Pushing past the range saturates; up and left are negative x and positive y.
  frame([](Input& in) { in.touch_event(1, TouchPhase::moved, {400 - 300, 500 + 400}); });
  EXPECT_NEAR(horizontal(), -0.6f, 1e-5f);
  EXPECT_NEAR(vertical(), 0.8f, 1e-5f);

  // Lifting the thumb stops the player and frees the finger; the look finger is unaffected.
  frame([](Input& in) { in.touch_event(1, TouchPhase::ended, {100, 900}); });
  EXPECT_FLOAT_EQ(horizontal(), 0);
  EXPECT_FLOAT_EQ(vertical(), 0);
  frame();
  EXPECT_FALSE(ui->owns_touch(1));
  EXPECT_EQ(stick->background->anchored_position, Vec2(300, 300));
  EXPECT_EQ(stick->handle->anchored_position, Vec2(0, 0));
}

TEST_F(Controls, TheStickStaysWithItsFingerAndIgnoresASecondOne) {
  frame([](Input& in) { in.touch_event(1, TouchPhase::began, {400, 500}); });
  frame([](Input& in) { in.touch_event(3, TouchPhase::began, {600, 300}); });
  EXPECT_EQ(stick->pointer(), 1);
  EXPECT_FALSE(ui->owns_touch(3));
  // The finger may wander onto the right half and keeps steering.
  frame([](Input& in) {
    in.touch_event(1, TouchPhase::moved, {1400, 500});
    in.touch_event(3, TouchPhase::moved, {700, 300});
  });
  EXPECT_FLOAT_EQ(horizontal(), 1);
  EXPECT_TRUE(ui->owns_touch(1));
}

// On a narrow screen the base's NarrowRect places it, so that is what follows the thumb; it goes
// home there on release even when the screen turned wide meanwhile, and its UiRect stays put.
TEST_F(Controls, AFloatingBasePlacedByANarrowRectFloatsAndGoesHomeThere) {
  NarrowRect& narrow = stick->background->object().add_component<NarrowRect>();
  narrow.anchor_min = narrow.anchor_max = {0, 0};
  narrow.anchored_position = {150, 500};
  narrow.size_delta = {200, 200};
  w->input().set_screen_size({810, 1080});  // upright: 1 pixel per unit, the stick 405 wide
  frame([](Input& in) { in.touch_event(1, TouchPhase::began, {300, 200}); });
  EXPECT_NEAR(stick->background->screen_center().x, 300, 1e-3f);
  EXPECT_NEAR(stick->background->screen_center().y, 200, 1e-3f);
  EXPECT_EQ(stick->background->anchored_position, Vec2(300, 300));
  frame([](Input& in) { in.touch_event(1, TouchPhase::moved, {350, 200}); });
  EXPECT_FLOAT_EQ(horizontal(), 0.5f);

  w->input().set_screen_size({1920, 1080});
  frame([](Input& in) { in.touch_event(1, TouchPhase::ended, {350, 200}); });
  EXPECT_EQ(narrow.anchored_position, Vec2(150, 500));
  EXPECT_EQ(stick->background->anchored_position, Vec2(300, 300));
}

TEST_F(Controls, SmallPushesInsideTheDeadZoneReadZero) {
  stick->dead_zone = 0.2f;
  frame([](Input& in) { in.touch_event(1, TouchPhase::began, {400, 500}); });
  frame([](Input& in) { in.touch_event(1, TouchPhase::moved, {415, 500}); });
  EXPECT_FLOAT_EQ(horizontal(), 0);
  frame([](Input& in) { in.touch_event(1, TouchPhase::moved, {430, 500}); });
  EXPECT_FLOAT_EQ(horizontal(), 0.3f);
}

TEST_F(Controls, TheRangeIsInReferenceUnitsOnAnyScreen) {
  w->input().set_screen_size({1280, 720});  // 2/3 of a pixel per unit
  frame([](Input& in) { in.touch_event(1, TouchPhase::began, {300, 300}); });
  frame([](Input& in) { in.touch_event(1, TouchPhase::moved, {300, 300 + 100.0f * 2 / 3}); });
  EXPECT_NEAR(vertical(), 1, 1e-5f);
}

TEST_F(Controls, TheMouseWorksTheStickOnDesktops) {
  frame([](Input& in) {
    in.set_mouse_position({400, 500});
    in.set_mouse_button(0, true);
  });
  frame([](Input& in) { in.set_mouse_position({400, 450}); });
  EXPECT_TRUE(ui->owns_mouse());
  EXPECT_FLOAT_EQ(vertical(), -0.5f);
  frame([](Input& in) { in.set_mouse_button(0, false); });
  EXPECT_FALSE(ui->owns_mouse());
  EXPECT_FLOAT_EQ(vertical(), 0);
  // With the cursor locked to the camera the mouse does not reach the controls.
  w->input().cursor_locked = true;
  frame([](Input& in) { in.set_mouse_button(0, true); });
  EXPECT_FALSE(stick->held());
}

TEST_F(Controls, LettingGoFeedsZeroOnceAndThenLeavesTheAxesToOtherSources) {
  frame([](Input& in) { in.touch_event(1, TouchPhase::began, {400, 500}); });
  frame([](Input& in) { in.touch_event(1, TouchPhase::moved, {500, 500}); });
  frame([](Input& in) { in.touch_event(1, TouchPhase::ended, {500, 500}); });
  EXPECT_FLOAT_EQ(horizontal(), 0);
  frame([](Input& in) { in.set_virtual_axis("Horizontal", -1); });  // a scripted feed
  frame();
  EXPECT_FLOAT_EQ(horizontal(), -1);
}

TEST_F(Controls, AStickInAGroupThatStopsTakingInputLetsGoAtOnce) {
  CanvasGroup& g = stick->object().add_component<CanvasGroup>();
  frame([](Input& in) { in.touch_event(1, TouchPhase::began, {400, 500}); });
  frame([](Input& in) { in.touch_event(1, TouchPhase::moved, {500, 500}); });
  EXPECT_FLOAT_EQ(horizontal(), 1);
  g.interactable = false;
  frame([](Input& in) { in.touch_event(1, TouchPhase::moved, {500, 520}); });
  EXPECT_FALSE(stick->held());
  EXPECT_FLOAT_EQ(horizontal(), 0);
  EXPECT_FALSE(ui->owns_touch(1));
  // A new touch on a passive stick is not taken either.
  frame([](Input& in) { in.touch_event(1, TouchPhase::ended, {500, 520}); });
  frame([](Input& in) { in.touch_event(4, TouchPhase::began, {400, 500}); });
  EXPECT_FALSE(stick->held());
  // Hiding the stick lets go too.
  g.interactable = true;
  frame([](Input& in) { in.touch_event(5, TouchPhase::began, {400, 500}); });
  EXPECT_TRUE(stick->held());
  stick->object().set_active(false);
  EXPECT_FALSE(stick->held());
}

class EmoteStickTest : public UiTest {
 protected:
  EmoteStickTest() {
    GameObject& o =
        element("Emote", nullptr, {{1, 0}, {1, 0}, {0.5f, 0.5f}, {-300, 300}, {300, 300}});
    emote = &o.add_component<EmoteStick>();
    emote->floating = false;  // the wheel's stick stays put
  }
  EmoteStick* emote = nullptr;
  const Vec2 centre{1920 - 300, 300};
};

TEST_F(EmoteStickTest, ReleasedFlagIsSetWhenTheFingerLeavesAndKeptUntilTheNextPress) {
  Input& in = w->input();
  EXPECT_TRUE(in.emote_released());  // no finger yet
  frame([&](Input& i) { i.touch_event(1, TouchPhase::began, centre); });
  EXPECT_FALSE(in.emote_released());
  frame([&](Input& i) { i.touch_event(1, TouchPhase::moved, centre + Vec2(0, 80)); });
  EXPECT_FALSE(in.emote_released());
  EXPECT_FLOAT_EQ(in.axis_raw("EmoteY"), 0.8f);
  EXPECT_FLOAT_EQ(in.axis_raw("Horizontal"), 0);  // the movement stick's axes are untouched

  frame([&](Input& i) { i.touch_event(1, TouchPhase::ended, centre + Vec2(0, 80)); });
  EXPECT_TRUE(in.emote_released());
  for (int k = 0; k < 5; ++k) {
    frame();
    EXPECT_TRUE(in.emote_released());
    EXPECT_FLOAT_EQ(in.axis_raw("EmoteX"), 0);
    EXPECT_FLOAT_EQ(in.axis_raw("EmoteY"), 0);
  }
  frame([&](Input& i) { i.touch_event(2, TouchPhase::began, centre + Vec2(-60, 0)); });
  EXPECT_FALSE(in.emote_released());
  EXPECT_FLOAT_EQ(in.axis_raw("EmoteX"), -0.6f);
}

class TouchButtons : public UiTest {
 protected:
  TouchButtons() {
    for (const char* name : {"Jump", "Run"}) {
      const float x = name[0] == 'J' ? 1700 : 1500;
      GameObject& o = element(name, nullptr, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {x, 200}, {120, 120}});
      o.add_component<Image>();
      o.add_component<TouchButton>().button = name;
    }
  }
};

TEST_F(TouchButtons, AButtonIsHeldWhileItsFingerIsDown) {
  Input& in = w->input();
  frame([](Input& i) { i.touch_event(1, TouchPhase::began, {1700, 200}); });
  EXPECT_TRUE(in.button_down("Jump"));
  EXPECT_TRUE(in.button("Jump"));
  EXPECT_FALSE(in.button("Run"));
  EXPECT_TRUE(ui->owns_touch(1));

  // A second finger holds Run at the same time; the first may slide off Jump and keep it.
  frame([](Input& i) {
    i.touch_event(1, TouchPhase::moved, {1800, 400});
    i.touch_event(2, TouchPhase::began, {1500, 200});
  });
  EXPECT_TRUE(in.button("Jump"));
  EXPECT_FALSE(in.button_down("Jump"));
  EXPECT_TRUE(in.button("Run"));

  frame([](Input& i) { i.touch_event(1, TouchPhase::ended, {1800, 400}); });
  EXPECT_FALSE(in.button("Jump"));
  EXPECT_TRUE(in.button_up("Jump"));
  EXPECT_TRUE(in.button("Run"));
}

TEST_F(TouchButtons, TheMouseHoldsAButtonToo) {
  Input& in = w->input();
  frame([](Input& i) {
    i.set_mouse_position({1500, 200});
    i.set_mouse_button(0, true);
  });
  EXPECT_TRUE(in.button_down("Run"));
  frame();
  EXPECT_TRUE(in.button("Run"));
  frame([](Input& i) { i.set_mouse_button(0, false); });
  EXPECT_FALSE(in.button("Run"));
}

TEST_F(TouchButtons, TwoButtonsOfOneNameHoldItWhileEitherIsHeld) {
  GameObject& other =
      element("Jump2", nullptr, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {1000, 200}, {120, 120}});
  other.add_component<TouchButton>().button = "Jump";
  Input& in = w->input();
  frame([](Input& i) {
    i.touch_event(1, TouchPhase::began, {1700, 200});
    i.touch_event(2, TouchPhase::began, {1000, 200});
  });
  frame([](Input& i) { i.touch_event(1, TouchPhase::ended, {1700, 200}); });
  EXPECT_TRUE(in.button("Jump"));
  frame([](Input& i) { i.touch_event(2, TouchPhase::ended, {1000, 200}); });
  EXPECT_FALSE(in.button("Jump"));
}

// Touch controls on a desktop: hidden and deaf to the mouse until a finger arrives; that first
// touch already works them, and they stay from then on. A phone shows them from the start.
TEST_F(TouchButtons, TouchControlsShowOnAPhoneOrOnceATouchArrives) {
  canvas->add_component<TouchControlsOnly>();
  Input& in = w->input();
  auto drawn = [&] { return ui_draw_list(*w)->size(); };
  frame();
  EXPECT_FALSE(w->touch_controls_wanted());
  EXPECT_EQ(drawn(), 0u);
  EXPECT_TRUE(under({1700, 200}).empty());
  frame([](Input& i) {
    i.set_mouse_position({1500, 200});
    i.set_mouse_button(0, true);
  });
  EXPECT_FALSE(in.button("Run")) << "the mouse works no hidden button";
  frame([](Input& i) { i.set_mouse_button(0, false); });

  frame([](Input& i) { i.touch_event(1, TouchPhase::began, {1700, 200}); });
  EXPECT_TRUE(w->touch_controls_wanted());
  EXPECT_TRUE(in.button_down("Jump")) << "the first touch presses the button under it";
  EXPECT_EQ(drawn(), 2u);
  frame([](Input& i) { i.touch_event(1, TouchPhase::ended, {1700, 200}); });
  frame();
  EXPECT_TRUE(w->touch_controls_wanted()) << "once seen, touch stays wanted";
  EXPECT_EQ(drawn(), 2u);
}

TEST_F(TouchButtons, APhoneShowsTouchControlsFromTheStart) {
  canvas->add_component<TouchControlsOnly>();
  w->app().mobile = true;
  frame();
  EXPECT_TRUE(w->touch_controls_wanted());
  EXPECT_FALSE(w->input().touch_seen());
  EXPECT_EQ(ui_draw_list(*w)->size(), 2u);
  EXPECT_EQ(under({1700, 200}).size(), 1u);
}

TEST_F(TouchButtons, AControlNeedsAKnownName) {
  GameObject& o = element("Odd", nullptr);
  TouchButton& b = o.add_component<TouchButton>();
  b.button = "Teleport";
  EXPECT_NE(b.validate().find("Teleport"), std::string::npos);
  b.button = "Drone-Up";
  EXPECT_EQ(b.validate(), "");
  Joystick& j = o.add_component<Joystick>();
  j.vertical_axis = "Sideways";
  EXPECT_NE(j.validate().find("Sideways"), std::string::npos);
}

}  // namespace
}  // namespace fr::test

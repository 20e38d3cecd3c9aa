/*
 * Feeds hand-made SDL events straight to an EventPump and reads the result from a test world's
 * Input, so no real window or device is needed. The fixture's helpers fill in key and finger
 * events, and the tests build the other kinds themselves. Input is kept per frame: a test opens a
 * frame with begin_frame, sends events, then checks what they left behind. Besides the translation
 * of events, the tests hold the pump's key, button and axis names to those the input system
 * accepts.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/window/event_pump.h"
#include "engine/window/window.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

// Handed to the pump with each event. The height turns SDL's downward y into the game's upward y,
// and both sides scale finger positions to pixels.
constexpr Resolution kWindow{800, 600};

class Pump : public ::testing::Test {
 protected:
  void send(SDL_Event e) { pump.handle(e, *w, kWindow); }
  void key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    send(e);
  }
  // SDL gives finger positions as fractions of the window, 0 to 1 from the top left, so x and y
  // here are not pixels.
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    send(e);
  }
  test::TestWorld w;
  EventPump pump;
};

TEST_F(Pump, KeysArriveByTheGamesNames) {
  struct Case {
    SDL_Scancode code;
    const char* name;
  };
  const Case cases[] = {{SDL_SCANCODE_W, "W"},
                        {SDL_SCANCODE_SPACE, "Space"},
                        {SDL_SCANCODE_LSHIFT, "LeftShift"},
                        {SDL_SCANCODE_1, "Alpha1"},
                        {SDL_SCANCODE_0, "Alpha0"},
                        {SDL_SCANCODE_F12, "F12"},
                        {SDL_SCANCODE_UP, "Up"},
                        {SDL_SCANCODE_ESCAPE, "Escape"}};
  for (const Case& c : cases) {
    EXPECT_EQ(key_name_for_scancode(c.code), c.name);
    // A new frame for each key, so that key_down can only come from the press sent next.
    w->input().begin_frame(1 / 60.0f);
    key(c.code, true);
    EXPECT_TRUE(w->input().key(c.name)) << c.name;
    EXPECT_TRUE(w->input().key_down(c.name)) << c.name;
    key(c.code, false);
    w->input().begin_frame(1 / 60.0f);
    EXPECT_FALSE(w->input().key(c.name)) << c.name;
  }
  // A key without a name gives an empty string. The loop below skips those and requires the input
  // system to know every other name.
  EXPECT_TRUE(key_name_for_scancode(SDL_SCANCODE_KP_5).empty());
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const std::string_view name = key_name_for_scancode(code);
    if (!name.empty()) {
      EXPECT_TRUE(is_key_name(name)) << name;
    }
  }
}

TEST_F(Pump, TheMouseIsMeasuredFromTheBottomLeftWithUpPositive) {
  w->input().begin_frame(1 / 60.0f);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 100;
  e.motion.y = 150;
  e.motion.xrel = 4;
  e.motion.yrel = 6;
  send(e);
  // y is 600 - 150 = 450, and a downward move of 6 becomes -6.
  EXPECT_EQ(w->input().mouse_position(), (Vec2{100, 450}));
  EXPECT_EQ(w->input().mouse_delta(), (Vec2{4, -6}));
  SDL_Event b{};
  b.type = SDL_MOUSEBUTTONDOWN;
  b.button.button = SDL_BUTTON_RIGHT;
  b.button.x = 10;
  // A button event carries its own position: 600 - 590 = 10, with no motion event needed to move
  // the pointer there.
  b.button.y = 590;
  send(b);
  EXPECT_TRUE(w->input().mouse_button(1));
  EXPECT_EQ(w->input().mouse_position(), (Vec2{10, 10}));
  // Mouse events that SDL makes up from touches are not the mouse.
  e.motion.which = SDL_TOUCH_MOUSEID;
  // Differs from the first motion, so a delta that was added up or replaced would show.
  e.motion.xrel = 100;
  send(e);
  EXPECT_EQ(w->input().mouse_delta(), (Vec2{4, -6}));
}

TEST_F(Pump, FingersBecomeTouchesInWindowPixelsWithSmallStableIds) {
  w->input().begin_frame(1 / 60.0f);
  finger(SDL_FINGERDOWN, 9001, 0.25f, 0.75f);
  finger(SDL_FINGERDOWN, 42, 0.75f, 0.5f);
  ASSERT_EQ(w->input().touch_count(), 2);
  EXPECT_EQ(w->input().touches()[0].id, 0);
  // 0.25 * 800 = 200 across, and (1 - 0.75) * 600 = 150 up.
  EXPECT_EQ(w->input().touches()[0].position, (Vec2{200, 150}));
  EXPECT_EQ(w->input().touches()[1].id, 1);
  w->input().begin_frame(1 / 60.0f);
  finger(SDL_FINGERMOTION, 9001, 0.5f, 0.75f);
  finger(SDL_FINGERUP, 9001, 0.5f, 0.75f);
  // The lifted finger leaves the list only once a new frame begins. The other finger then moves to
  // index 0 but keeps id 1, so an index is not an id.
  w->input().begin_frame(1 / 60.0f);
  ASSERT_EQ(w->input().touch_count(), 1);
  EXPECT_EQ(w->input().touches()[0].id, 1);
  // The freed id goes to the next finger.
  finger(SDL_FINGERDOWN, 7, 0.1f, 0.1f);
  ASSERT_EQ(w->input().touch_count(), 2);
  EXPECT_EQ(w->input().touches()[1].id, 0);
  // A finger that was never down is ignored.
  finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f);
  EXPECT_EQ(w->input().touch_count(), 2);
}

TEST_F(Pump, GamepadSticksGrowUpwardsAndButtonsHaveNames) {
  ButtonBinding jump;
  jump.gamepad_buttons = {"A"};
  w->input().define_button("Jump", jump);
  AxisBinding vertical;
  vertical.gamepad_axis = "LeftY";
  w->input().define_axis("Vertical", vertical);
  w->input().begin_frame(1 / 60.0f);
  SDL_Event a{};
  a.type = SDL_CONTROLLERAXISMOTION;
  a.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  // The lowest value of SDL's axis range, which must come out as exactly 1 after the sign is
  // turned.
  a.caxis.value = -32768;  // stick pushed away from the player
  send(a);
  EXPECT_FLOAT_EQ(w->input().axis_raw("Vertical"), 1);
  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  send(b);
  EXPECT_TRUE(w->input().button("Jump"));
  for (int i = 0; i < SDL_CONTROLLER_BUTTON_MAX; ++i) {
    const std::string_view name = gamepad_button_name(i);
    if (!name.empty()) {
      EXPECT_TRUE(is_gamepad_button_name(name)) << name;
    }
  }
  for (int i = 0; i < SDL_CONTROLLER_AXIS_MAX; ++i) {
    // Unlike the buttons above, no axis may be skipped for lacking a name.
    EXPECT_TRUE(is_gamepad_axis_name(gamepad_axis_name(i))) << i;
  }
}

TEST_F(Pump, ClosingTheWindowQuits) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  send(e);
  EXPECT_TRUE(w->app().quit_requested);
}

// Losing the focus, hiding (a page that is hidden) or minimising tell the game; getting the focus
// back tells it too. A pump made without focus events (a scripted or screenshot run) says nothing.
TEST_F(Pump, TheWindowsFocusReachesTheGameUnlessTurnedOff) {
  auto windowEvent = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  };
  for (const Uint8 away :
       {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED}) {
    send(windowEvent(away));
    EXPECT_FALSE(w->input().focused()) << int(away);
    // Focus returns in each round, so the next loss is seen as a change.
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(w->input().focused());
  }
  EventPump scripted(false);
  scripted.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), *w, kWindow);
  EXPECT_TRUE(w->input().focused());
}

TEST_F(Pump, KeyRepeatsAreNotNewPresses) {
  w->input().begin_frame(1 / 60.0f);
  key(SDL_SCANCODE_SPACE, true);
  w->input().begin_frame(1 / 60.0f);
  // The key is still held from the frame before, so key stays true while key_down must not be set
  // again.
  key(SDL_SCANCODE_SPACE, true, true);
  EXPECT_TRUE(w->input().key("Space"));
  EXPECT_FALSE(w->input().key_down("Space"));
}

}  // namespace
}  // namespace fr

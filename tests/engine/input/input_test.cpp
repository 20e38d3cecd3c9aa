// The virtual input over frames: presses, holds, the went-down flags, axis sources and smoothing,
// the mouse axes and touches.
#include <gtest/gtest.h>

#include "platform/input.h"

namespace fr {
namespace {

constexpr float kInputDt = 0.1f;

// One frame's feeding and what the button must read afterwards.
struct Step {
  const char* feed;  // "", "press", "hold", "release", "tap" (down and up in the frame)
  bool held, down, up;
};

// Every way of pressing something must follow the same timing.
constexpr Step kPressTable[] = {
    {"press", true, true, false},  // a one-frame press
    {"", false, false, true},      // released in the next frame
    {"", false, false, false},    {"hold", true, true, false},
    {"", true, false, false},  // went down exactly once
    {"", true, false, false},     {"release", false, false, true},
    {"tap", true, true, false},  // down and up within one frame still reads as a press
    {"", false, false, true},     {"press", true, true, false},
    {"hold", true, false, false},  // a hold fed during a press does not repeat the down
    {"", true, false, false},     {"release", false, false, true},
};

struct Feeder {
  const char* name;
  void (*press)(Input&);
  void (*set)(Input&, bool);
  bool (*held)(const Input&);
  bool (*down)(const Input&);
  bool (*up)(const Input&);
};

Input make_input() {
  Input in;
  in.define_button("Jump", {{"Space"}, {"A"}});
  in.define_axis("Horizontal", {{"D", "Right"}, {"A", "Left"}, "LeftX", false, 3});
  in.define_axis("Vertical", {{"W"}, {"S"}, "LeftY", true, 3});
  return in;
}

const Feeder kFeeders[] = {
    {"virtual button", [](Input& in) { in.press_virtual_button("Jump"); },
     [](Input& in, bool h) { in.set_virtual_button("Jump", h); },
     [](const Input& in) { return in.button("Jump"); },
     [](const Input& in) { return in.button_down("Jump"); },
     [](const Input& in) { return in.button_up("Jump"); }},
    {"bound key", [](Input& in) { in.press_key("Space"); },
     [](Input& in, bool h) { in.set_key("Space", h); },
     [](const Input& in) { return in.button("Jump"); },
     [](const Input& in) { return in.button_down("Jump"); },
     [](const Input& in) { return in.button_up("Jump"); }},
    {"key", [](Input& in) { in.press_key("Q"); }, [](Input& in, bool h) { in.set_key("Q", h); },
     [](const Input& in) { return in.key("Q"); }, [](const Input& in) { return in.key_down("Q"); },
     [](const Input& in) { return in.key_up("Q"); }},
    {"mouse button",
     [](Input& in) {
       in.set_mouse_button(1, true);
       in.set_mouse_button(1, false);
     },
     [](Input& in, bool h) { in.set_mouse_button(1, h); },
     [](const Input& in) { return in.mouse_button(1); },
     [](const Input& in) { return in.mouse_button_down(1); },
     [](const Input& in) { return in.mouse_button_up(1); }},
};

TEST(Input, PressHoldReleaseTiming) {
  for (const Feeder& f : kFeeders) {
    Input in = make_input();
    int frame = 0;
    for (const Step& s : kPressTable) {
      in.begin_frame(kInputDt);
      const std::string feed = s.feed;
      if (feed == "press") f.press(in);
      if (feed == "hold") f.set(in, true);
      if (feed == "release") f.set(in, false);
      if (feed == "tap") {
        f.set(in, true);
        f.set(in, false);
      }
      SCOPED_TRACE(testing::Message() << f.name << ", frame " << frame << " (" << feed << ")");
      EXPECT_EQ(f.held(in), s.held);
      EXPECT_EQ(f.down(in), s.down);
      EXPECT_EQ(f.up(in), s.up);
      ++frame;
    }
  }
}

TEST(Input, ButtonSourcesCombine) {
  Input in = make_input();
  in.begin_frame(kInputDt);
  in.set_gamepad_button("A", true);
  EXPECT_TRUE(in.button_down("Jump"));
  in.begin_frame(kInputDt);
  in.set_key("Space", true);  // a second source while held: no new down
  in.set_gamepad_button("A", false);
  EXPECT_TRUE(in.button("Jump"));
  EXPECT_FALSE(in.button_down("Jump"));
  in.begin_frame(kInputDt);
  in.set_key("Space", false);
  EXPECT_TRUE(in.button_up("Jump"));
}

TEST(Input, UnknownNamesReadNothing) {
  Input in = make_input();
  in.begin_frame(kInputDt);
  in.set_virtual_axis("Nope", 1);
  in.press_virtual_button("Nope");
  EXPECT_EQ(in.axis("Nope"), 0);
  EXPECT_EQ(in.axis_raw("Nope"), 0);
  EXPECT_FALSE(in.button("Nope"));
  EXPECT_FALSE(in.button_down("Nope"));
  EXPECT_FALSE(in.has_axis("Nope"));
  EXPECT_FALSE(in.has_button("Nope"));
  EXPECT_TRUE(in.has_axis("Horizontal"));
  EXPECT_TRUE(in.has_button("Jump"));
  EXPECT_FALSE(in.key("NoSuchKey"));
  EXPECT_FALSE(in.mouse_button(7));
  EXPECT_FALSE(in.mouse_button_down(-1));
}

TEST(Input, RawAxisTakesTheLargestSource) {
  struct Case {
    float virtual_value;
    const char* key;  // held key, or null
    float pad;
    float raw;
  };
  const Case cases[] = {
      {0.5f, nullptr, -0.8f, -0.8f},  // gamepad wins
      {-0.5f, "D", 0, 1},             // key wins
      {0.9f, "A", 0, -1},
      {0.2f, nullptr, 0.1f, 0.2f},  // virtual wins
      {3.0f, nullptr, 0, 1},        // clamped
      {0, nullptr, -2, -1},
  };
  for (const auto& c : cases) {
    Input in = make_input();
    in.begin_frame(kInputDt);
    in.set_virtual_axis("Horizontal", c.virtual_value);
    if (c.key) in.set_key(c.key, true);
    in.set_gamepad_axis("LeftX", c.pad);
    EXPECT_FLOAT_EQ(in.axis_raw("Horizontal"), c.raw)
        << c.virtual_value << " " << (c.key ? c.key : "-") << " " << c.pad;
  }
  Input in = make_input();
  in.begin_frame(kInputDt);
  in.set_key("D", true);
  in.set_key("A", true);
  EXPECT_EQ(in.axis_raw("Horizontal"), 0);  // both directions cancel
  in.set_virtual_axis("Horizontal", 0.25f);
  EXPECT_EQ(in.axis_raw("Horizontal"), 0.25f);
  in.set_gamepad_axis("LeftY", 0.7f);  // "Vertical" inverts the pad
  EXPECT_FLOAT_EQ(in.axis_raw("Vertical"), -0.7f);
}

TEST(Input, SmoothedAxisFollowsRawAtSensitivity) {
  Input in = make_input();
  // Frame by frame: the raw value fed, and the smoothed value (sensitivity 3, dt 0.1).
  struct Frame {
    float raw, smoothed;
  };
  const Frame frames[] = {
      {1, 0.3f},    {1, 0.6f},   {1, 0.9f}, {1, 1.0f},
      {0.5f, 0.7f}, {-1, -0.3f},  // opposite sign: snaps to 0 first
      {-1, -0.6f},  {0, -0.3f},  {0, 0},    {0, 0},
  };
  for (const auto& f : frames) {
    in.begin_frame(kInputDt);
    in.set_virtual_axis("Horizontal", f.raw);
    EXPECT_NEAR(in.axis("Horizontal"), f.smoothed, 1e-5f) << f.raw;
    EXPECT_NEAR(in.axis("Horizontal"), f.smoothed, 1e-5f) << "reading twice changes nothing";
    EXPECT_EQ(in.axis_raw("Horizontal"), f.raw);
  }
}

TEST(Input, ZeroSensitivityFollowsRawAtOnce) {
  Input in;
  in.define_axis("EmoteX", {{}, {}, "", false, 0});
  in.begin_frame(kInputDt);
  in.set_virtual_axis("EmoteX", -0.4f);
  EXPECT_EQ(in.axis("EmoteX"), -0.4f);
}

// The emote released flag follows every source of the emote axes: cleared while a key, the
// gamepad stick (off its centre), a fed value or the on-screen stick pushes them, set once all are
// back; while it is set the emote axes read 0, smoothed ones too.
TEST(Input, EmoteReleasedFlagFollowsKeysGamepadAndStick) {
  Input in;
  AxisBinding x{{"L"}, {"J"}, "RightX", false, 3};
  x.emote = true;
  in.define_axis("EmoteX", x);
  in.define_axis("Horizontal", {{"D"}, {"A"}, "LeftX", false, 3});
  in.begin_frame(kInputDt);
  EXPECT_TRUE(in.emote_released());

  struct Case {
    const char* what;
    void (*push)(Input&);
    void (*let_go)(Input&);
    bool moves_axis;  // the held stick alone feeds no value
  };
  const Case cases[] = {
      {"key", [](Input& i) { i.set_key("L", true); }, [](Input& i) { i.set_key("L", false); },
       true},
      {"negative key", [](Input& i) { i.set_key("J", true); },
       [](Input& i) { i.set_key("J", false); }, true},
      {"gamepad", [](Input& i) { i.set_gamepad_axis("RightX", 0.9f); },
       [](Input& i) { i.set_gamepad_axis("RightX", Input::kEmotePadCentre * 0.5f); }, true},
      {"fed value", [](Input& i) { i.set_virtual_axis("EmoteX", 0.7f); },
       [](Input& i) { i.set_virtual_axis("EmoteX", 0); }, true},
      {"on-screen stick", [](Input& i) { i.set_emote_stick_held(true); },
       [](Input& i) { i.set_emote_stick_held(false); }, false},
  };
  for (const Case& c : cases) {
    c.push(in);
    for (int f = 0; f < 3; ++f) {
      in.begin_frame(kInputDt);
      EXPECT_FALSE(in.emote_released()) << c.what << " held, frame " << f;
    }
    if (c.moves_axis) {
      EXPECT_NE(in.axis("EmoteX"), 0) << c.what;
    }
    c.let_go(in);
    EXPECT_TRUE(in.emote_released()) << c.what << " back at the centre";
    EXPECT_EQ(in.axis("EmoteX"), 0) << c.what << ": the smoothed value does not linger";
    EXPECT_EQ(in.axis_raw("EmoteX"), 0) << c.what;
    in.begin_frame(kInputDt);
    EXPECT_TRUE(in.emote_released()) << c.what << " stays set";
  }
  // Other axes neither clear the flag nor are held at 0 by it.
  in.set_key("D", true);
  in.begin_frame(kInputDt);
  EXPECT_TRUE(in.emote_released());
  EXPECT_EQ(in.axis_raw("Horizontal"), 1);
  // A gamepad stick resting just off the centre stays released and reads 0.
  in.set_gamepad_axis("RightX", Input::kEmotePadCentre * 0.9f);
  EXPECT_TRUE(in.emote_released());
  EXPECT_EQ(in.axis_raw("EmoteX"), 0);
}

TEST(Input, MouseAxesAreThisFramesMovement) {
  Input in = make_input();
  EXPECT_TRUE(in.has_axis("Mouse X"));
  EXPECT_TRUE(in.has_axis("Mouse Y"));
  in.begin_frame(kInputDt);
  in.add_mouse_delta({10, -20});
  in.add_mouse_delta({5, 0});
  EXPECT_FLOAT_EQ(in.axis_raw("Mouse X"), 1.5f);
  EXPECT_FLOAT_EQ(in.axis("Mouse X"), 1.5f);
  EXPECT_FLOAT_EQ(in.axis("Mouse Y"), -2.0f);
  in.begin_frame(kInputDt);
  EXPECT_EQ(in.axis("Mouse X"), 0);
  EXPECT_EQ(in.mouse_delta(), Vec2(0, 0));
  const auto names = in.axis_names();
  EXPECT_NE(std::find(names.begin(), names.end(), "Mouse X"), names.end());
}

TEST(Input, TouchPhasesAndDeltas) {
  Input in;
  struct Expect {
    int count;
    TouchPhase phase;
    Vec2 position, delta;
  };
  const auto check = [&](const Expect& e, int frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    ASSERT_EQ(in.touch_count(), e.count);
    if (e.count == 0) return;
    const Touch& t = in.touches()[0];
    EXPECT_EQ(t.id, 4);
    EXPECT_EQ(t.phase, e.phase);
    EXPECT_EQ(t.position, e.position);
    EXPECT_EQ(t.delta, e.delta);
  };
  using P = TouchPhase;
  in.begin_frame(kInputDt);
  in.touch_event(4, P::began, {10, 10});
  check({1, P::began, {10, 10}, {0, 0}}, 0);
  in.begin_frame(kInputDt);
  check({1, P::stationary, {10, 10}, {0, 0}}, 1);
  in.begin_frame(kInputDt);
  in.touch_event(4, P::moved, {15, 20});
  in.touch_event(4, P::moved, {20, 20});
  check({1, P::moved, {20, 20}, {10, 10}}, 2);
  in.begin_frame(kInputDt);
  check({1, P::stationary, {20, 20}, {0, 0}}, 3);
  in.begin_frame(kInputDt);
  in.touch_event(4, P::ended, {21, 19});
  check({1, P::ended, {21, 19}, {1, -1}}, 4);
  in.begin_frame(kInputDt);
  check({0, P::ended, {}, {}}, 5);

  // A tap within one frame: began in that frame, ended in the next.
  in.begin_frame(kInputDt);
  in.touch_event(4, P::began, {50, 60});
  in.touch_event(4, P::ended, {50, 60});
  check({1, P::began, {50, 60}, {0, 0}}, 6);
  in.begin_frame(kInputDt);
  check({1, P::ended, {50, 60}, {0, 0}}, 7);
  // The same id begins again in the frame it ended: the new touch shows up next frame.
  in.touch_event(4, P::began, {5, 5});
  check({1, P::ended, {50, 60}, {0, 0}}, 7);
  in.begin_frame(kInputDt);
  check({1, P::began, {5, 5}, {0, 0}}, 8);
  in.begin_frame(kInputDt);
  in.touch_event(4, P::canceled, {5, 5});
  check({1, P::canceled, {5, 5}, {0, 0}}, 9);
  in.begin_frame(kInputDt);
  check({0, P::ended, {}, {}}, 10);
}

TEST(Input, SeveralTouchesAndStrayEvents) {
  Input in;
  in.begin_frame(kInputDt);
  in.touch_event(1, TouchPhase::began, {1, 1});
  in.touch_event(2, TouchPhase::moved, {2, 2});  // missed its begin: begins now
  in.touch_event(3, TouchPhase::ended, {3, 3});  // never seen: ignored
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.touches()[1].id, 2);
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::began);
  in.begin_frame(kInputDt);
  in.touch_event(1, TouchPhase::ended, {1, 1});
  in.begin_frame(kInputDt);
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touches()[0].id, 2);
}

// The device the player used last follows keys, gamepad buttons, sticks pushed well off their
// centre and touches beginning; releases, a resting stick, the mouse and the virtual input (the
// on-screen controls, scripts) leave it as it was.
TEST(Input, TheLastDeviceIsTheOneAPlayerPressedPushedOrTouchedLast) {
  struct Feed {
    const char* what;
    void (*feed)(Input&);
    InputDevice after;
  };
  const Feed feeds[] = {
      {"a virtual button", [](Input& in) { in.press_virtual_button("Jump"); }, InputDevice::none},
      {"the mouse",
       [](Input& in) {
         in.add_mouse_delta({5, 0});
       },
       InputDevice::none},
      {"a click", [](Input& in) { in.set_mouse_button(0, true); }, InputDevice::none},
      {"a key", [](Input& in) { in.set_key("Space", true); }, InputDevice::keyboard},
      {"a stick at rest", [](Input& in) { in.set_gamepad_axis("LeftX", 0.5f); },
       InputDevice::keyboard},
      {"a gamepad button", [](Input& in) { in.set_gamepad_button("A", true); },
       InputDevice::gamepad},
      {"a key let go", [](Input& in) { in.set_key("Space", false); }, InputDevice::gamepad},
      {"a pressed key", [](Input& in) { in.press_key("Q"); }, InputDevice::keyboard},
      {"a button let go", [](Input& in) { in.set_gamepad_button("A", false); },
       InputDevice::keyboard},
      {"a touch",
       [](Input& in) {
         in.touch_event(1, TouchPhase::began, {10, 10});
       },
       InputDevice::touch},
      {"a virtual axis", [](Input& in) { in.set_virtual_axis("Vertical", 1); }, InputDevice::touch},
      {"a stick pushed back", [](Input& in) { in.set_gamepad_axis("LeftY", -0.6f); },
       InputDevice::gamepad},
      {"a touch moving",
       [](Input& in) {
         in.touch_event(1, TouchPhase::moved, {20, 10});
       },
       InputDevice::gamepad},
  };
  Input in = make_input();
  EXPECT_EQ(in.last_device(), InputDevice::none);
  for (const Feed& f : feeds) {
    in.begin_frame(kInputDt);
    f.feed(in);
    EXPECT_EQ(in.last_device(), f.after) << "after " << f.what;
  }
}

}  // namespace
}  // namespace fr

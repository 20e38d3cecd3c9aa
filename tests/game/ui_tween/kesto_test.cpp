// The UI tween: its step and arrival, once and looping, restarts, the way back, fades without an
// image, and the limits a scene can break (no duration, a loop that goes nowhere).
#include <gtest/gtest.h>

#include <cmath>

#include "game/ui_tween/kesto.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/support/test_world.h"

namespace game::kesto_test {
namespace {

using nlohmann::json;
using Quarlen::Kesto::Kesto;

// Counts the calls of an end event.
class EndCounter : public fr::Behaviour {
 public:
  int count = 0;
  // Makes the method known by name, so that the end event in the scene's JSON can be bound to it.
  static void declare(fr::Fields<EndCounter>& f) { f.method("Count", &EndCounter::Count); }
  void Count() { ++count; }
};

struct TweenWorld : ::testing::Test {
  fr::test::TestWorld w;
  void SetUp() override { fr::register_type<EndCounter>("EndCounter"); }

  // An element at `position` with an image (unless told not to) and a tween set by `tween`.
  void load(json tween, bool image = true, fr::Vec2 position = {0, 0}) {
    tween["type"] = "Kesto";
    json components =
        json::array({{{"type", "UiRect"}, {"anchoredPosition", {position.x, position.y}}}});
    if (image) components.push_back({{"type", "Image"}, {"color", {1, 1, 1, 1}}});
    components.push_back(tween);
    w.load(json{{"objects",
                 {{{"name", "Counter"}, {"components", {{{"type", "EndCounter"}}}}},
                  {{"name", "Canvas"},
                   {"components", {{{"type", "Canvas"}}}},
                   {"children", {{{"name", "Element"}, {"components", components}}}}}}}}
               .dump());
  }
  // The names must match the "Counter" object that load puts in every scene and the method
  // declared by EndCounter.
  static json end_event() {
    return json::array({{{"target", "Counter"}, {"component", "EndCounter"}, {"method", "Count"}}});
  }
  // Looked up on each call, because some tests replace the world and a stored pointer would then
  // belong to the old one.
  Kesto& tween() { return *w->find_path("Canvas/Element")->get_component<Kesto>(); }
  fr::UiRect& rect() { return *w->find_path("Canvas/Element")->get_component<fr::UiRect>(); }
  fr::Transform& element() { return w->find_path("Canvas/Element")->transform(); }
  int ends() { return w->find("Counter")->get_component<EndCounter>()->count; }
};

// Moves to (x, 0) with the end event switched on. Nothing here asks for a start, so the tests rely
// on the tween starting by itself in the first frame.
json move_to(float x, float duration, const char* type = "ONE_TIME") {
  return {{"animationType", "MOVE"},         {"animationT", type},
          {"move_finalDestination", {x, 0}}, {"move_duration", duration},
          {"move_EndOfAnimation", true},     {"move_endEvent", TweenWorld::end_event()}};
}

class MoveAtAnyFrameRate : public TweenWorld, public ::testing::WithParamInterface<float> {};

// 100 units in 0.5 s: within 0.01 after the 29th step (the first is taken in the frame of Play),
// placed exactly with its end event in the 30th frame, whatever the frame's length.
TEST_P(MoveAtAnyFrameRate, ArrivesInTheThirtiethFrame) {
  load(move_to(100, 0.5f));
  // Progress is counted in steps and not in seconds, which is why the same 29 frames are right for
  // every frame time.
  w.step(29, GetParam());
  EXPECT_LT(std::fabs(rect().anchored_position.x - 100), 0.01f);
  EXPECT_NE(rect().anchored_position.x, 100.0f);
  EXPECT_EQ(ends(), 0);
  EXPECT_TRUE(tween().isPlaying);
  w.step(1, GetParam());
  EXPECT_EQ(rect().anchored_position, fr::Vec2(100, 0));
  EXPECT_EQ(ends(), 1);
  EXPECT_FALSE(tween().isPlaying);
  // More frames after the arrival show that the event is not fired again.
  w.step(20, GetParam());
  EXPECT_EQ(ends(), 1);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, MoveAtAnyFrameRate,
                         ::testing::Values(1.0f / 60, 1.0f / 30, 1.0f / 144));

TEST_F(TweenWorld, MoveStepsFollowTheSmoothStepOfTheCounter) {
  load(move_to(100, 0.5f));
  w.step();
  // One step: counter 0.01, f = 0.02, s = 3f^2 - 2f^3.
  const float s = 3 * 0.02f * 0.02f - 2 * 0.02f * 0.02f * 0.02f;
  // s is 0.0012 - 0.000016 = 0.001184, so the element stands at about 0.1184 after one step.
  EXPECT_NEAR(rect().anchored_position.x, 100 * s, 1e-4f);
  const float before = rect().anchored_position.x;
  w.step();
  // The second step doubles f and blends from the present position, not from the start: s2 is
  // 0.004672, and 0.1184 + 99.8816 * 0.004672 gives about 0.585.
  const float f = 0.04f, s2 = 3 * f * f - 2 * f * f * f;
  EXPECT_NEAR(rect().anchored_position.x, before + (100 - before) * s2, 1e-4f);
}

TEST_F(TweenWorld, PlayAtTheTargetEndsAtOnce) {
  // The distance of 0.005 is below the arrival limit of 0.01, so the first step places the element
  // exactly and ends the run.
  load(move_to(100.005f, 0.5f), true, {100, 0});
  w.step();
  EXPECT_EQ(rect().anchored_position, fr::Vec2(100.005f, 0));
  EXPECT_EQ(ends(), 1);
  EXPECT_FALSE(tween().isPlaying);
}

TEST_F(TweenWorld, PlayDuringARunRestartsAndTheOldRunNeverEnds) {
  load(move_to(100, 0.5f));
  w.step(10);
  const float at_restart = rect().anchored_position.x;
  tween().Play();  // a fresh counter from where the element is
  EXPECT_GT(rect().anchored_position.x, at_restart);
  // Starts at 1 because Play itself already took a step, as the check above shows.
  int frames = 1;
  while (ends() == 0 && frames < 100) {
    w.step();
    ++frames;
  }
  // If the old counter had run on, the end would have come in frame 30 counted from the load.
  EXPECT_GT(10 + frames, 30) << "the first run would have ended in frame 30";
  EXPECT_EQ(ends(), 1);
  w.step(60);
  EXPECT_EQ(ends(), 1);
}

TEST_F(TweenWorld, ALoopMoveFiresOnceForEveryReturnToTheStart) {
  load(move_to(100, 0.5f, "LOOP"));
  int returns = 0;
  float previous = 0;
  bool going_out = true;
  for (int f = 0; f < 400; ++f) {
    w.step();
    const float x = rect().anchored_position.x;
    // The turns are read from the direction of movement: falling x means the way back has begun,
    // and the next rise means the start was reached and left again. Only that second turn counts
    // as a return.
    if (going_out && x < previous) going_out = false;
    if (!going_out && x > previous) {
      going_out = true;
      ++returns;
    }
    previous = x;
  }
  EXPECT_GE(returns, 3);
  EXPECT_EQ(ends(), returns);
  EXPECT_TRUE(tween().isPlaying);
}

TEST_F(TweenWorld, OtherLoopStylesFireNoEvent) {
  const json styles[] = {{{"animationType", "SCALE"},
                          {"scale_finalScale", {2, 2, 2}},
                          {"scale_duration", 0.3},
                          {"scale_EndOfAnimation", true},
                          {"scale_endEvent", end_event()}},
                         {{"animationType", "ROTATE"},
                          {"rotate_finalRotation", {0, 0, 90}},
                          {"rotate_duration", 0.3},
                          {"rotate_EndOfAnimation", true},
                          {"rotate_endEvent", end_event()}},
                         {{"animationType", "FADE"},
                          {"fade_finalAlpha", 0},
                          {"fade_duration", 0.3},
                          {"fade_endOfAnimation", true},
                          {"fade_endEvent", end_event()}}};
  for (json style : styles) {
    SCOPED_TRACE(style["animationType"].get<std::string>());
    fr::test::TestWorld fresh;
    // Gives each style an empty world; the previous one is destroyed with fresh at the end of the
    // round. Without the swap, scenes would pile up and the lookups could find an older element.
    std::swap(w.world, fresh.world);
    style["animationT"] = "LOOP";
    load(style);
    const fr::Image& image = *w->find_path("Canvas/Element")->get_component<fr::Image>();
    // Turns each style's value into a vector, with the alpha in x, so that one loop can measure
    // all three by their distance from the start.
    auto value = [&] {
      const std::string kind = style["animationType"];
      return kind == "SCALE"    ? element().local_scale()
             : kind == "ROTATE" ? element().euler_angles()
                                : fr::Vec3(image.color.a, 0, 0);
    };
    const fr::Vec3 start = value();
    int swings = 0;
    bool away = false;
    for (int f = 0; f < 300; ++f) {
      w.step();
      const bool now_away = fr::length(value() - start) > 0.05f;
      // A swing is complete when the value comes back to within 0.05 of the start after having
      // been away.
      if (away && !now_away) ++swings;
      away = now_away;
    }
    EXPECT_GE(swings, 2) << "the loop swung";
    EXPECT_EQ(ends(), 0);
  }
}

TEST_F(TweenWorld, RotateBlendsTheAnglesAsNumbersTheLongWay) {
  load({{"animationType", "ROTATE"},
        {"rotate_finalRotation", {0, 0, 350}},
        {"rotate_duration", 0.5}});
  // Set before Play, so that the run starts from 10 degrees. As numbers, 10 to 350 is a turn of
  // 340 degrees through 180; the short way would be 20 degrees back through 0.
  element().set_euler_angles(fr::Vec3(0, 0, 10));
  tween().Play();
  float previous = element().euler_angles().z;
  bool passed_half_turn = false;
  for (int f = 0; f < 60 && tween().isPlaying; ++f) {
    w.step();
    const float z = element().euler_angles().z;
    EXPECT_GE(z, previous - 1e-3f) << "turned back through 0";
    passed_half_turn = passed_half_turn || (z > 170 && z < 190);
    previous = z;
  }
  EXPECT_TRUE(passed_half_turn);
  EXPECT_NEAR(element().euler_angles().z, 350, 0.01f);
}

TEST_F(TweenWorld, AFadeWithAnImageFadesFromTheStart) {
  load({{"animationType", "FADE"}, {"fade_finalAlpha", 0}, {"fade_duration", 0.5}});
  fr::Image& image = *w->find_path("Canvas/Element")->get_component<fr::Image>();
  w.step();
  EXPECT_LT(image.color.a, 1);
  EXPECT_EQ(image.color.r, 1);
  // A duration of 0.5 takes about 30 frames, so 40 more are enough for the alpha to arrive at
  // exactly 0.
  w.step(40);
  EXPECT_EQ(image.color.a, 0);
}

TEST_F(TweenWorld, AFadeWithoutAnImageOnlyWritesTheErrorLine) {
  for (bool reverse : {false, true}) {
    fr::test::TestWorld fresh;
    std::swap(w.world, fresh.world);
    // Created before the load to catch lines from the start, and anew in each round so that the
    // count begins at zero.
    fr::LogCapture log;
    load({{"animationType", "FADE"},
          {"fade_finalAlpha", 0},
          {"fade_duration", 0.5},
          {"playOnAwake", !reverse}},
         false);
    w.step();
    // In the first round the error comes from the automatic start, in the second from the way
    // back, which is why playOnAwake is off there.
    if (reverse) tween().ReversePlay();
    w.step(5);
    ASSERT_EQ(log.count(fr::LogLevel::error), 1) << reverse;
    EXPECT_EQ(log.lines()[0].text,
              "Fade can only available for game objects that have image component");
    // NaN shows that no starting alpha was ever recorded.
    EXPECT_TRUE(std::isnan(tween().first_alpha));
    // The forward start leaves the tween marked as playing even though nothing fades; the way back
    // does not.
    EXPECT_EQ(tween().isPlaying, !reverse);
  }
}

TEST_F(TweenWorld, ReversePlayAfterALoopEasesBackToTheStart) {
  // The start is away from zero on both axes, so returning to the origin instead of the recorded
  // start would be noticed.
  load(move_to(100, 0.5f, "LOOP"), true, {10, 20});
  w.step(20);
  ASSERT_GT(rect().anchored_position.x, 50);
  tween().ReversePlay();
  // Read after ReversePlay, which may already have moved the element.
  const float x0 = rect().anchored_position.x;
  EXPECT_LT(rect().anchored_position.x, x0 + 1e-3f);
  w.step(3);
  EXPECT_GT(rect().anchored_position.x, 10.01f) << "eases, not jumps";
  w.step(60);
  EXPECT_EQ(rect().anchored_position, fr::Vec2(10, 20));
  w.step(30);
  EXPECT_EQ(rect().anchored_position, fr::Vec2(10, 20)) << "the loop is over";
  EXPECT_EQ(ends(), 0) << "the way back fires nothing";
}

// Limits a scene can break: a loop whose target is its start swings once per frame (instead of
// freezing the frame), and a duration of 0 jumps at once, with the end event.
TEST_F(TweenWorld, ALoopThatGoesNowhereTakesAFramePerLeg) {
  load(move_to(0.005f, 0.5f, "LOOP"));
  // Both legs arrive at once and take one frame each, so 10 frames make 5 rounds, with one event
  // for each return.
  w.step(10);
  EXPECT_EQ(ends(), 5);
}

TEST_F(TweenWorld, ADurationOfZeroJumpsToTheTarget) {
  // A negative duration is treated like zero.
  for (float duration : {0.0f, -1.0f}) {
    fr::test::TestWorld fresh;
    std::swap(w.world, fresh.world);
    load(move_to(100, duration));
    w.step();
    EXPECT_EQ(rect().anchored_position, fr::Vec2(100, 0)) << duration;
    EXPECT_EQ(ends(), 1) << duration;
    tween().ReversePlay();
    // No step is needed here: the way back jumps within the call.
    EXPECT_EQ(rect().anchored_position, fr::Vec2(0, 0)) << duration;
  }
}

TEST_F(TweenWorld, TheElementOperationsRunBesideEachOtherAndAreBoundByName) {
  // With playOnAwake off, nothing moves until the two calls are invoked.
  load({{"playOnAwake", false},
        {"scale_finalScale", {2, 2, 2}},
        {"move_finalDestination", {50, 0}}});
  // "." and the full path used for the scale both lead to the same element, and the last argument
  // is a number passed as text.
  fr::UiCall move{fr::Ref<fr::GameObject>(w->find_path("Canvas/Element")), "Kesto", "MoveUI", ".",
                  "0.3"};
  fr::UiCall scale{fr::Ref<fr::GameObject>(w->find_path("Canvas/Element")), "Kesto", "ScaleUI",
                   "Canvas/Element", "0.3"};
  // check returns an empty string when the call can be bound, and otherwise the reason why not.
  ASSERT_EQ(move.check(), "");
  ASSERT_EQ(scale.check(), "");
  move.invoke();
  scale.invoke();
  // Both runs share these frames; if starting one stopped the other, one of the targets would not
  // be reached.
  w.step(60);
  EXPECT_EQ(rect().anchored_position, fr::Vec2(50, 0));
  EXPECT_EQ(element().local_scale(), fr::Vec3(2, 2, 2));
  // Works on copies, so each check sees a single wrong argument.
  fr::UiCall wrong = move;
  wrong.argument2 = "soon";
  EXPECT_NE(wrong.check().find("second argument"), std::string::npos) << wrong.check();
  wrong = move;
  wrong.argument = "Canvas/Nowhere";
  EXPECT_NE(wrong.check().find("Canvas/Nowhere"), std::string::npos) << wrong.check();
}

}  // namespace
}  // namespace game::kesto_test

// Dynamic resolution's steps, driven by a made-up frame clock: frames whose cost follows the
// pixels drawn, frames at fixed times, stalls, and the renderer drawing at the share it picks.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/render/resolution_governor.h"
#include "tests/engine/render/render_fixture.h"

namespace fr {
namespace {

constexpr int kRate = 60;
constexpr float kBudget = 1.0f / kRate;

// Plays `seconds` of frames, each as long as `cost` says at the governor's current share; the
// share after every frame.
std::vector<int> Play(ResolutionGovernor& g, float seconds, const std::function<float(float)>& cost,
                      int rate = kRate) {
  std::vector<int> steps;
  for (float t = 0; t < seconds;) {
    const float frame = cost(g.scale());
    g.frame(frame, rate);
    steps.push_back(g.tenths());
    t += frame;
  }
  return steps;
}

std::function<float(float)> Fixed(float seconds) {
  return [seconds](float) { return seconds; };
}

// A scene whose frame time is all pixels: full resolution costs `full` seconds.
std::function<float(float)> PixelBound(float full) {
  return [full](float scale) { return full * scale * scale; };
}

int Changes(const std::vector<int>& steps) {
  int n = 0;
  for (size_t i = 1; i < steps.size(); ++i)
    n += steps[i] != steps[i - 1];
  return n;
}

TEST(ResolutionGovernor, FixedFrameTimesSettleWhereTheRulesSay) {
  struct Case {
    const char* what;
    float frame;    // seconds, every frame
    float seconds;  // played
    int rate;       // aimed at
    int tenths;     // the share it ends at
  };
  const Case cases[] = {
      {"frames at the budget keep the whole resolution", kBudget, 10, kRate, 10},
      {"frames with room never go above the whole resolution", kBudget / 2, 10, kRate, 10},
      {"frames just over the budget, inside the band, change nothing", kBudget * 1.15f, 10, kRate,
       10},
      {"frames far over the budget step down to the floor and no further", kBudget * 3, 10, kRate,
       5},
      {"half a second over the budget is one step", kBudget * 1.5f, 0.52f, kRate, 9},
      {"no frame rate aimed at: the whole resolution", kBudget * 3, 10, 0, 10},
      {"30 a second: frames of 60 a second's budget twice over are fine", kBudget * 2, 10, 30, 10},
  };
  for (const Case& c : cases) {
    ResolutionGovernor g;
    const std::vector<int> steps = Play(g, c.seconds, Fixed(c.frame), c.rate);
    EXPECT_EQ(g.tenths(), c.tenths) << c.what;
    for (size_t i = 1; i < steps.size(); ++i) {
      EXPECT_LE(steps[i - 1] - steps[i], 1) << c.what << ": more than one step at a time";
    }
  }
}

TEST(ResolutionGovernor, StepsDownOncePerWindowAndBackUpOnlyAfterHoldingTheRate) {
  ResolutionGovernor g;
  const std::vector<int> down = Play(g, 1.7f, Fixed(kBudget * 2));
  EXPECT_EQ(g.tenths(), 7) << "one step per half second of slow frames";
  EXPECT_EQ(Changes(down), 3);

  // Room again: nothing for the first second and more, then one step each time the rate held
  // for two seconds, up to the whole resolution.
  std::vector<int> up = Play(g, 1.2f, Fixed(kBudget / 2));
  EXPECT_EQ(g.tenths(), 7) << "stepped up before the rate held long enough";
  up = Play(g, 20, Fixed(kBudget / 2));
  EXPECT_EQ(g.tenths(), 10);
  EXPECT_EQ(Changes(up), 3);
}

TEST(ResolutionGovernor, ASceneTooDearForTheWholeResolutionSettlesAndTriesHigherLessAndLessOften) {
  // At 0.9 the frames cost 1.3 budgets (over), at 0.8 1.02 (holding): it settles at 0.8, and
  // each try of 0.9 that fails makes the next wait twice as long, up to the longest.
  ResolutionGovernor g;
  std::vector<float> waits{g.wait()};
  int tries = 0;
  int changes = 0;
  for (float t = 0; t < 120;) {
    const float frame = PixelBound(kBudget * 1.6f)(g.scale());
    const int before = g.tenths();
    g.frame(frame, kRate);
    t += frame;
    changes += g.tenths() != before;
    tries += before == 8 && g.tenths() == 9;
    if (g.wait() != waits.back()) waits.push_back(g.wait());
    EXPECT_GE(g.tenths(), 8) << "went below what holds the rate at " << t << " s";
  }
  EXPECT_EQ(g.tenths(), 8);
  EXPECT_EQ(waits, (std::vector<float>{2, 4, 8, 16, 32}));
  EXPECT_GE(tries, 5);
  EXPECT_LE(changes, 2 * tries + 2) << "flickers between the steps";
}

TEST(ResolutionGovernor, AStepUpThatHoldsBringsTheWaitBack) {
  ResolutionGovernor g;
  Play(g, 0.6f, Fixed(kBudget * 2));
  Play(g, 2.6f, Fixed(kBudget / 2));
  ASSERT_EQ(g.tenths(), 10);
  ASSERT_EQ(g.wait(), 2.0f);
  // The step up fails at once: the next waits twice as long. Then the scene gets lighter and
  // the next try holds.
  Play(g, 1.2f, Fixed(kBudget * 2));
  EXPECT_LE(g.tenths(), 9);
  EXPECT_EQ(g.wait(), 4.0f) << "a failed try doubles the wait";
  Play(g, 20, Fixed(kBudget / 2));
  EXPECT_EQ(g.tenths(), 10);
  EXPECT_EQ(g.wait(), 2.0f) << "a try that held brings the wait back to the first";
}

TEST(ResolutionGovernor, StallsSayNothingAboutDrawing) {
  ResolutionGovernor g;
  // Once a second a frame a third of a second long (a scene loading, a page coming back from
  // hiding), and frames of no length.
  for (int i = 0; i < 600; ++i) {
    g.frame(i % 60 == 59 ? 0.333f : kBudget, kRate);
    g.frame(0, kRate);
  }
  EXPECT_EQ(g.tenths(), 10);
  // A device that is slow on every frame is not stalling.
  Play(g, 0.7f, Fixed(0.333f));
  EXPECT_EQ(g.tenths(), 9);
}

TEST(ResolutionGovernor, TheRendererDrawsAtTheShareItPicksAndNeverAboveTheSetResolution) {
  test::RenderWorld rw;
  Renderer& r = rw.world->renderer();
  // The menu's half of a 2000 x 1000 window.
  rw.world->input().set_screen_size({2000, 1000});
  r.set_render_scale(0.5f);
  r.quality().target_frame_rate = kRate;
  // Off: slow frames change nothing.
  for (int i = 0; i < 60; ++i)
    rw.world->step(kBudget * 3);
  EXPECT_EQ(rw.plan().resolution, (Resolution{1000, 500}));
  r.dynamic_resolution = true;
  for (int i = 0; i < 11; ++i)
    rw.world->step(kBudget * 3);
  EXPECT_EQ(r.dynamic_scale(), 0.9f);
  EXPECT_EQ(rw.plan().resolution, (Resolution{900, 450}));
  EXPECT_EQ(r.resolution(), (Resolution{1000, 500})) << "the menu's setting stays as it was";
  for (int i = 0; i < 600; ++i)
    rw.world->step(kBudget / 2);
  EXPECT_EQ(rw.plan().resolution, (Resolution{1000, 500}));
  // Unpaced, frames are held to 60 a second.
  r.quality().target_frame_rate = -1;
  for (int i = 0; i < 11; ++i)
    rw.world->step(kBudget * 3);
  EXPECT_EQ(rw.plan().resolution, (Resolution{900, 450}));
}

}  // namespace
}  // namespace fr

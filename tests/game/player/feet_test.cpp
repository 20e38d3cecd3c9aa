// The runner's feet on flat ground: in every gait a foot on the ground stays on its spot, the
// soles do not sink, the swinging foot clears the ground, and starts, stops and turns step
// instead of skating. Measured as a player sees it, on the soles of the feet (see
// tests/support/foot_measure.h), at 120 frames a second.
#include <gtest/gtest.h>

#include "platform/animation.h"
#include "platform/physics.h"
#include "tests/support/foot_measure.h"

namespace fr::feet {
namespace {

constexpr float kFrame = 1.0f / 120;

struct Goal {
  float slide;  // the most one contact may slide, metres
  float swing;  // the least the feet must rise between contacts, metres
};

TEST(Feet, EachContactStaysOnItsSpotAndNoSoleSinks) {
  for (const FootCase& c : foot_cases()) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    const bool gait = name == "walk" || name == "jog" || name == "sprint";
    const Goal goal = gait ? Goal{0.03f, 0.06f} : Goal{0.05f, 0.05f};
    FootRun run(kFrame);
    const FootFigures f = run.play(c.script, c.seconds, c.seconds - c.measure);
    EXPECT_GE(f.contacts, 2);
    EXPECT_LE(f.worst_slide, goal.slide);
    EXPECT_LE(f.deepest, 0.01f);
    EXPECT_GE(f.highest_swing, goal.swing);
  }
}

// Off the ground (a jump) the feet follow the animation again, eased out over a few frames.
TEST(Feet, AJumpLetsTheFeetGo) {
  FootRun run(kFrame);
  run.play({{0, 0.4f}}, 2.5f, 2.5f);
  auto* planting = run.player().get_component<FootPlanting>();
  ASSERT_NE(planting, nullptr);
  EXPECT_GT(planting->weight, 0.99f);
  run.play({{0, 0.4f, false, 0, true}, {0.05f, 0.4f}}, 0.3f, 0.3f);
  EXPECT_FALSE(run.player().get_component<CharacterController>()->grounded());
  EXPECT_EQ(planting->weight, 0.0f);
  EXPECT_EQ(planting->leftHeld + planting->rightHeld, 0.0f);
}

}  // namespace
}  // namespace fr::feet

// A held pose: an animator that shows a pose captured from another, as a ghost replays a run.
// It poses the figure as the captured animator did, and while it holds nothing of its state
// machine runs: no time, no transition, no state-entry hook, no root motion.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "tests/engine/animation/animation_world.h"

namespace fr {
namespace {

using test::kStep;

int g_entered = 0;

class CountEntry : public StateHook {
 public:
  void on_state_enter(Animator&, const AnimatorStateInfo&, int) override { ++g_entered; }
};

// Walk moves by root motion and calls its hook; Hop leaves for Walk by exit time.
const char* kRunner = R"({
  "layers": [
    {"default": "Stand", "states": [
      {"name": "Stand", "loop": true, "clip": {"cycle": "idle"}},
      {"name": "Walk", "loop": true, "clip": {"cycle": "walk"}, "root_motion": {"move": [0, 0, 2]},
       "hooks": [{"type": "CountEntry"}]}
    ]},
    {"default": "Null", "mask": ["LeftUpperArm"], "states": [
      {"name": "Null"},
      {"name": "Cheer", "length": 2, "clip": "anim/clips/cheer.json",
       "transitions": [{"to": "Null", "exit_time": 1, "duration": 0.1}]}
    ]}
  ]
})";

class HeldPose : public ::testing::Test {
 protected:
  void SetUp() override {
    g_entered = 0;
    w.animation().register_hook<CountEntry>("CountEntry");
  }
  Animator& figure(const std::string& name) {
    w->begin_loading();
    GameObject& o = w->create_object(name);
    o.add_component<Mannequin>();
    Animator& a = o.add_component<Animator>();
    a.set_controller(&w.controller(kRunner, "runner.json"));
    a.set_apply_root_motion(true);
    w->activate_new_objects();
    return a;
  }
  std::vector<Quat> bones(const Animator& a) {
    std::vector<Quat> out;
    const Mannequin* m = a.object().get_component<Mannequin>();
    for (const std::string& name : Mannequin::bone_names())
      out.push_back(m->bone(name)->local_rotation());
    return out;
  }
  void expect_same(const std::vector<Quat>& a, const std::vector<Quat>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
      EXPECT_NEAR(angle(a[i], b[i]), 0, 0.01f) << Mannequin::bone_names()[i];
  }
  test::AnimationWorld w;
};

TEST_F(HeldPose, ShowsTheCapturedPoseOfACrossFadeOnEveryLayer) {
  Animator& runner = figure("runner");
  Animator& ghost = figure("ghost");
  Animator& still = figure("still");
  runner.cross_fade_in_fixed_time("Walk", 1);
  runner.play("Cheer", 1, 0.3f);
  w.step(3, kStep);  // part way into the fade
  ASSERT_TRUE(runner.is_in_transition(0));
  AnimatorPose pose;
  runner.capture_pose(pose);
  ASSERT_EQ(pose.layers.size(), 2u);
  EXPECT_EQ(pose.layers[0].next, runner.state_index(0, "Walk"));
  EXPECT_GT(pose.layers[0].blend, 0.1f);
  EXPECT_LT(pose.layers[0].blend, 0.9f);
  const std::vector<Quat> shown = bones(runner);
  ghost.hold_pose(pose);
  w.step(1, kStep);
  expect_same(bones(ghost), shown);
  // The walk and the cheer, not the idle of a figure left alone.
  float most = 0;
  const std::vector<Quat> rest = bones(still);
  for (size_t i = 0; i < rest.size(); ++i)
    most = std::max(most, angle(shown[i], rest[i]));
  EXPECT_GT(most, 20);
}

TEST_F(HeldPose, NothingOfTheStateMachineRunsWhileHeld) {
  Animator& runner = figure("runner");
  Animator& ghost = figure("ghost");
  runner.play("Walk");
  runner.play("Cheer", 1, 0.95f);  // leaves by exit time within the next steps
  w.step(1, kStep);
  const int entered = g_entered;
  AnimatorPose pose;
  runner.capture_pose(pose);
  const Vec3 at = ghost.transform().position();
  ghost.hold_pose(pose);
  ghost.cross_fade("Stand", 0.1f);  // asked for while held: dropped
  w.step(1, kStep);
  const std::vector<Quat> first = bones(ghost);
  w.step(8, kStep);
  expect_same(bones(ghost), first);                  // time stands
  EXPECT_EQ(ghost.current_state(1).name, "Cheer");   // no exit-time transition
  EXPECT_EQ(ghost.current_state(0).name, "Walk");    // nor the queued fade
  EXPECT_EQ(g_entered, entered);                     // no hook
  EXPECT_EQ(ghost.transform().position(), at);       // no root motion
  EXPECT_GT(runner.transform().position().z, 1.0f);  // which the runner has

  ghost.hold_pose({});  // let go: the states play on from where they stood
  w.step(8, kStep);
  EXPECT_EQ(ghost.current_state(1).name, "Null");
  EXPECT_GT(ghost.transform().position().z, at.z + 1);
}

TEST_F(HeldPose, StatesTheControllerDoesNotHaveShowTheRestingState) {
  Animator& ghost = figure("ghost");
  AnimatorPose pose;
  pose.layers = {{.current = 99, .next = 42, .blend = 0.5f}, {.current = -1}};
  ghost.hold_pose(pose);
  w.step(1, kStep);
  EXPECT_EQ(ghost.current_state(0).name, "Stand");
  EXPECT_FALSE(ghost.is_in_transition(0));
  EXPECT_EQ(ghost.current_state(1).name, "Null");
  EXPECT_EQ(ghost.state_index(0, "Walk"), 1);
  EXPECT_EQ(ghost.state_name(0, 1), "Walk");
  EXPECT_EQ(ghost.state_name(0, 5), "");
}

}  // namespace
}  // namespace fr

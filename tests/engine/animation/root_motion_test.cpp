// Root motion: a state's displacement and turn over its length, in the character's own frame,
// through the character mover when it is enabled and through the transform otherwise.
#include <gtest/gtest.h>

#include <string>

#include "platform/physics.h"
#include "tests/engine/animation/animation_world.h"

namespace fr {
namespace {

using test::kStep;

// Layer 0 walks 2 m per 1 s cycle; layer 1 rests in "Null" or plays one of its states.
const char* kWalker = R"({
  "layers": [
    {"default": "Walk", "states": [
      {"name": "Walk", "length": 1, "loop": true, "root_motion": {"move": [0, 0, 2]}},
      {"name": "Turn", "length": 1, "root_motion": {"turn": 90}},
      {"name": "Late", "length": 1, "root_motion": {"from": 0.5, "to": 1, "move": [0, 0, 1]}}
    ]},
    {"default": "Null", "states": [
      {"name": "Null"},
      {"name": "Pose", "length": 1, "loop": true, "clip": {"cycle": "idle"}},
      {"name": "Rise", "length": 1, "loop": true, "root_motion": {"move": [0, 1, 0]}}
    ]}
  ]
})";

class RootMotion : public ::testing::Test {
 protected:
  Animator& walker() {
    Animator& a = w.character(w.controller(kWalker));
    a.set_apply_root_motion(true);
    return a;
  }
  test::AnimationWorld w;
};

void expect_near(Vec3 got, Vec3 want, float eps = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, eps);
  EXPECT_NEAR(got.y, want.y, eps);
  EXPECT_NEAR(got.z, want.z, eps);
}

TEST_F(RootMotion, MovesTheTransformInTheCharactersOwnFrame) {
  Animator& a = walker();
  a.transform().set_euler_angles(Vec3(0, 90, 0));  // facing +X
  w.step(8, kStep);
  expect_near(a.transform().position(), Vec3(2, 0, 0));
}

TEST_F(RootMotion, OnlyWhileTheFlagIsOn) {
  Animator& a = walker();
  a.set_apply_root_motion(false);
  w.step(4, kStep);
  expect_near(a.transform().position(), Vec3(0));
  a.set_apply_root_motion(true);
  w.step(4, kStep);
  expect_near(a.transform().position(), Vec3(0, 0, 1));
}

TEST_F(RootMotion, TurnsAndWaitsForItsWindow) {
  Animator& a = walker();
  a.play("Turn");
  w.step(4, kStep);
  EXPECT_NEAR(a.transform().euler_angles().y, 45, 1e-3f);
  w.step(6, kStep);  // the state holds its end: no more turning
  EXPECT_NEAR(a.transform().euler_angles().y, 90, 1e-3f);

  a.transform().set_rotation(kIdentity);
  a.transform().set_position(Vec3(0));
  a.play("Late");
  w.step(4, kStep);
  expect_near(a.transform().position(), Vec3(0));
  w.step(4, kStep);
  expect_near(a.transform().position(), Vec3(0, 0, 1));
}

TEST_F(RootMotion, AnActionLayerOverridesTheLayersBelowByItsWeight) {
  struct Case {
    const char* action;  // on layer 1
    float weight;
    Vec3 per_second;
  };
  const Case cases[] = {
      {"Null", 1, {0, 0, 2}},        // resting: layer 0 shows through
      {"Pose", 1, {0, 0, 0}},        // a pose in place stops the walk
      {"Rise", 1, {0, 1, 0}},        // its own motion replaces the walk's
      {"Rise", 0.5f, {0, 0.5f, 1}},  // half of each
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " at " + std::to_string(c.weight));
    Animator& a = walker();
    a.set_layer_weight(1, c.weight);
    a.play(c.action, 1);
    w.step(8, kStep);
    expect_near(a.transform().position(), c.per_second);
    w->destroy(a.object());
  }
}

TEST_F(RootMotion, CrossFadesBlendTheMotionOfBothStates) {
  Animator& a = walker();
  a.cross_fade_in_fixed_time("Rise", 1, 1);
  w.step(8, kStep);
  // Over the fade the walk's share falls from 1 to 0 while the rise's grows: about half each.
  Vec3 p = a.transform().position();
  EXPECT_NEAR(p.y, 0.5625f, 1e-3f);  // sum of k/8 over the eight frames, times 1 m/s x 0.125 s
  EXPECT_NEAR(p.z, 2 * (1 - 0.5625f), 1e-3f);
}

class RootMotionMover : public RootMotion {
 protected:
  void SetUp() override {
    GameObject& wall = w->create_object("wall");
    wall.transform().set_position(Vec3(0, 1, 1.5f));
    wall.add_component<BoxCollider>().set_size(Vec3(4, 2, 0.2f));
  }
  CharacterController& mover(Animator& a) {
    CharacterController& c = a.object().add_component<CharacterController>();
    c.set_center(Vec3(0, 1, 0));
    c.set_radius(0.4f);
    c.set_height(1.8f);
    return c;
  }
};

TEST_F(RootMotionMover, GoesThroughAnEnabledMoverThatCollides) {
  Animator& a = walker();
  CharacterController& c = mover(a);
  w.step(1, kStep);
  EXPECT_NEAR(c.velocity().z, 2, 0.05f);  // the mover made this frame's move
  EXPECT_NEAR(a.transform().position().z, 0.25f, 0.01f);
  w.step(7, kStep);
  float z = a.transform().position().z;
  EXPECT_GT(z, 0.8f);
  EXPECT_LT(z, 1.5f - 0.1f - 0.4f + 1e-3f);  // stopped by the wall, not through it
}

TEST_F(RootMotionMover, MovesTheTransformWhileTheMoverIsDisabled) {
  Animator& a = walker();
  CharacterController& c = mover(a);
  c.set_enabled(false);
  w.step(8, kStep);
  expect_near(a.transform().position(), Vec3(0, 0, 2));  // straight through the wall
  EXPECT_EQ(c.velocity(), Vec3(0));
}

}  // namespace
}  // namespace fr

// The game's controller assets: every name the behaviours rely on, and the timing they expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation/controller.h"
#include "tests/engine/animation/animation_world.h"

namespace fr {
namespace {

using test::kDt;

// Checks the shipped controller assets for the player, the guard and the camera rig against what
// the game code expects of them. A table of names is compared with the loaded data first; the
// other tests play the state machines. They set parameters or start a state, step the world, and
// compare the sequence of current states gathered by run_and_record, or the position that root
// motion leads to. Sequence tests often keep one animator across several runs, so a list may begin
// with the state the previous run ended in. Retiming or renaming states in the JSON assets can
// break these expectations.
enum class Kind { bool_parameter, float_parameter, int_parameter, state, tag, target };

// One expected name. The fields that apply depend on kind: a parameter has no layer, a tag row
// uses only name and layer, and the two tag conditions are read for states and targets.
struct Name {
  const char* name;
  Kind kind;
  int layer;        // -1 for parameters
  const char* tag;  // state / target: the tag it must carry; nullptr: any
  bool not_parkour = false;
};

// The same name may appear in several rows, since each row is checked alone: "Sprint" is both a
// state and a tag on layer 0, and "Ladder_Start" is both a state and a target on layer 1. A target
// row asks more than a state row, namely that the name leads to that layer.
std::vector<Name> overview_table() {
  std::vector<Name> t = {
      {"controllable", Kind::bool_parameter, -1, nullptr},
      {"grounded", Kind::bool_parameter, -1, nullptr},
      {"sprint", Kind::bool_parameter, -1, nullptr},
      {"lastHeight", Kind::float_parameter, -1, nullptr},
      {"velX", Kind::float_parameter, -1, nullptr},
      {"moveY", Kind::float_parameter, -1, nullptr},
      {"ladder", Kind::float_parameter, -1, nullptr},
      {"turn", Kind::int_parameter, -1, nullptr},
  };
  for (const char* s : {"Idle", "Jog", "Jog_Start", "Sprint", "Sprint_Start"}) {
    t.push_back({s, Kind::state, 0, nullptr});
  }
  for (const char* s : {"Stops", "Stop", "Stealth", "Emote", "Sprint"}) {
    t.push_back({s, Kind::tag, 0, nullptr});
  }
  for (const char* s : {"Null", "Fall_InPlace", "HardLand", "Ladder_Ends", "Ladder_Start",
                        "Ladder_Exit", "Run_Jump_Land", "Jog_Jump_Land"}) {
    t.push_back({s, Kind::state, 1, nullptr});
  }
  t.push_back({"Ladder_End", Kind::state, 1, "Ladder_End"});
  for (const char* s : {"Stop", "Parkour", "a", "Ladder", "Ladder_End"}) {
    t.push_back({s, Kind::tag, 1, nullptr});
  }
  t.push_back({"Null", Kind::state, 2, "Null"});
  t.push_back({"Null", Kind::state, 3, nullptr});
  t.push_back({"Turn180", Kind::state, 3, nullptr});
  for (const char* s :
       {"Run_Jump", "Jog_Jump", "SuperFall1", "SuperFall2", "SuperFall3", "SuperFall4"}) {
    // The tag is left open but must not be "Parkour"; the last value sets not_parkour.
    t.push_back({s, Kind::target, 1, nullptr, true});
  }
  for (const char* s : {"Climb_1", "Climb_2", "Climb_3", "ClimbOver", "StepUp_1", "StepUp_2",
                        "StepUp_3", "Slide_2", "Slide_3", "Slide_4", "Slide_5"}) {
    t.push_back({s, Kind::target, 1, "Parkour"});
  }
  t.push_back({"Stealth_1", Kind::target, 0, "Stealth"});
  for (const char* s : {"StartDrone", "Start_Sit", "EndDrone"}) {
    t.push_back({s, Kind::target, 2, nullptr});
  }
  for (const char* s :
       {"Greet_1", "Flirt_1", "Cheer_1", "Rapping_1", "Insult_1", "Pacify_1", "Laugh_1"}) {
    t.push_back({s, Kind::target, 0, "Emote"});
  }
  t.push_back({"Grafitti", Kind::target, 3, nullptr});
  for (const char* s : {"Ladder_Start", "Ladder_Exit"})
    t.push_back({s, Kind::target, 1, "Ladder"});
  t.push_back({"Ladder_End", Kind::target, 1, "Ladder_End"});
  t.push_back({"Fall_InPlace", Kind::target, 1, nullptr});
  return t;
}

class PlayerAnimatorAsset : public ::testing::Test {
 protected:
  AnimatorController& controller() { return w.animation().controller("anim/player.json"); }
  test::AnimationWorld w;
};

TEST_F(PlayerAnimatorAsset, HoldsEveryNameOfTheOverviewWithItsKindTagAndLayer) {
  const AnimatorController& c = controller();
  // The table uses layers 0 to 3 as indices, so the test must stop here if the count differs.
  ASSERT_EQ(c.layers.size(), 4u);
  for (const Name& n : overview_table()) {
    SCOPED_TRACE(std::string(n.name) + " on layer " + std::to_string(n.layer));
    switch (n.kind) {
      case Kind::bool_parameter:
      case Kind::float_parameter:
      case Kind::int_parameter: {
        int p = c.find_parameter(n.name);
        // A missing name gives a negative index. Stopping here keeps it from being cast to size_t,
        // where -1 would become a huge index.
        ASSERT_GE(p, 0);
        ParameterKind want = n.kind == Kind::bool_parameter    ? ParameterKind::boolean
                             : n.kind == Kind::float_parameter ? ParameterKind::floating
                                                               : ParameterKind::integer;
        EXPECT_EQ(c.parameters[static_cast<size_t>(p)].kind, want);
        break;
      }
      case Kind::state:
      case Kind::target: {
        const anim::Layer& layer = c.layers[static_cast<size_t>(n.layer)];
        int s = layer.find_state(n.name);
        ASSERT_GE(s, 0);
        const anim::State& state = layer.states[static_cast<size_t>(s)];
        if (n.tag) {
          EXPECT_EQ(state.tag, n.tag);
        }
        if (n.not_parkour) {
          EXPECT_NE(state.tag, "Parkour");
        }
        // Behaviours cross-fade by name alone: the first layer holding it must be this one.
        if (n.kind == Kind::target) {
          // Plain state rows skip this: "Null" stands on layers 1, 2 and 3, so a lookup by name
          // could agree with just one of them.
          EXPECT_EQ(c.find_layer_of(n.name), n.layer);
        }
        break;
      }
      case Kind::tag: {
        const auto& states = c.layers[static_cast<size_t>(n.layer)].states;
        // Any state of the layer may carry the tag; the table does not say which.
        EXPECT_TRUE(std::any_of(states.begin(), states.end(),
                                [&](const anim::State& s) { return s.tag == n.name; }));
        break;
      }
    }
  }
  // The layers above the base rest in an empty Null state. Layer 0 is left out because it rests in
  // a real pose, Idle.
  for (int l = 1; l <= 3; ++l) {
    const anim::Layer& layer = c.layers[static_cast<size_t>(l)];
    EXPECT_EQ(layer.states[static_cast<size_t>(layer.default_state)].name, "Null") << l;
    EXPECT_TRUE(layer.states[static_cast<size_t>(layer.default_state)].empty()) << l;
  }
}

TEST_F(PlayerAnimatorAsset, EveryActionStateReturnsToNullByItself) {
  const AnimatorController& c = controller();
  // The ladder and the laptop chains wait for the behaviours (the ladder's end, the button).
  const std::vector<std::string> held = {"Null",       "Ladder_Start", "Ladder_Climb",
                                         "StartDrone", "Start_Sit",    "Drone_Control"};
  for (int l = 1; l <= 3; ++l) {
    for (const anim::State& s : c.layers[static_cast<size_t>(l)].states) {
      // Null is skipped as well, since it is the state the others are expected to reach.
      if (std::find(held.begin(), held.end(), s.name) != held.end()) continue;
      SCOPED_TRACE(s.name);
      // A fresh character for each state, so no parameter or leftover fade from the previous one
      // can help or hinder the return.
      Animator& a = w.character(controller(), s.name);
      // Falls and jumps wait for the ground before they land, so without this they would never get
      // back to Null.
      a.set_bool("grounded", true);
      a.play(s.name, l);
      w.step(1, kDt);
      // Shows that the state really started. Otherwise the loop below would end at once and the
      // final check would pass without testing anything.
      EXPECT_NE(a.current_state(l).name, "Null");
      // The cap of 720 frames turns a state that never returns into a failure instead of an
      // endless loop.
      for (int frame = 0; frame < 60 * 12 && !a.current_state(l).is_name("Null"); ++frame) {
        w.step(1, kDt);
      }
      EXPECT_EQ(a.current_state(l).name, "Null");
      w->destroy(a.object());
    }
  }
}

// The names a layer shows as current, each once, in order.
std::vector<std::string> run_and_record(test::AnimationWorld& w, Animator& a, int layer,
                                        float seconds) {
  std::vector<std::string> seen;
  // The cast drops a fraction of a frame, so the run is never longer than asked.
  for (int frame = 0; frame < static_cast<int>(seconds / kDt); ++frame) {
    w.step(1, kDt);
    std::string name(a.current_state(layer).name);
    // Only the last entry is compared, so a state that comes back later is listed again: Idle,
    // Jog, Jog, Idle gives Idle, Jog, Idle. A state entered and left within one step is not seen.
    if (seen.empty() || seen.back() != name) seen.push_back(name);
  }
  return seen;
}

TEST_F(PlayerAnimatorAsset, TheLadderAndLaptopChainsHoldUntilTheBehavioursEndThem) {
  Animator& a = w.character(controller());
  a.play("Ladder_Start");
  EXPECT_EQ(run_and_record(w, a, 1, 4), (std::vector<std::string>{"Ladder_Start", "Ladder_Climb"}));
  a.play("StartDrone");
  // The list ends with Drone_Control although the run goes on for 8 seconds, which shows that the
  // state holds and does not time out.
  EXPECT_EQ(run_and_record(w, a, 2, 8),
            (std::vector<std::string>{"StartDrone", "Start_Sit", "Drone_Control"}));
  EXPECT_TRUE(a.current_state(2).is_tag("Null"));  // the drone button works while flying
  a.cross_fade("EndDrone", 0.03f);
  std::vector<std::string> end = run_and_record(w, a, 2, 3);
  // Only the end matters here; the first frames may still show Drone_Control while the fade runs.
  EXPECT_EQ(end.back(), "Null");
}

TEST_F(PlayerAnimatorAsset, GrafittiLeadsToTurn180AndThenNull) {
  Animator& a = w.character(controller());
  a.play("Grafitti");
  EXPECT_EQ(run_and_record(w, a, 3, 10), (std::vector<std::string>{"Grafitti", "Turn180", "Null"}));
}

TEST_F(PlayerAnimatorAsset, LandingsFollowGroundedAndLastHeight) {
  struct Case {
    const char* from;
    float last_height;
    const char* landing;
  };
  // The same jump lands softly or hard by height: Run_Jump from 1 goes to Run_Jump_Land, from 5 to
  // HardLand. For low drops the landing depends on the state left, so Jog_Jump has its own.
  const Case cases[] = {
      {"Fall_InPlace", 6, "HardLand"},    {"Fall_InPlace", 1, "Fall_Land"},
      {"Run_Jump", 1, "Run_Jump_Land"},   {"Jog_Jump", 1.2f, "Jog_Jump_Land"},
      {"Run_Jump", 5, "HardLand"},        {"SuperFall2", 6, "HardLand"},
      {"SuperFall4", 2, "Run_Jump_Land"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " from " + std::to_string(c.last_height));
    Animator& a = w.character(controller());
    // Set before play(), so that the fall is not already on the ground in its first step.
    a.set_bool("grounded", false);
    a.play(c.from);
    w.run_for(0.4f);
    // Height and ground change between the same two steps, so the landing is chosen with the new
    // height and not the old one.
    a.set_float("lastHeight", c.last_height);
    a.set_bool("grounded", true);
    std::vector<std::string> seen = run_and_record(w, a, 1, 3);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], c.from);
    EXPECT_EQ(seen[1], c.landing);
    EXPECT_EQ(seen.back(), "Null");
    w->destroy(a.object());
  }
}

TEST_F(PlayerAnimatorAsset, AJumpStillInTheAirAfterItsAnimationFalls) {
  Animator& a = w.character(controller());
  a.set_bool("grounded", false);
  a.cross_fade("Run_Jump", 0.04f);
  std::vector<std::string> seen = run_and_record(w, a, 1, 2);
  // Null comes first because the state being left stays current until the cross-fade is over.
  // grounded stays false, so the run ends in the fall and not in a landing.
  EXPECT_EQ(seen, (std::vector<std::string>{"Null", "Run_Jump", "Fall_InPlace"}));
}

TEST_F(PlayerAnimatorAsset, LocomotionFollowsMoveYAndSprint) {
  Animator& a = w.character(controller());
  a.set_float("moveY", 1);
  EXPECT_EQ(run_and_record(w, a, 0, 1.5f), (std::vector<std::string>{"Idle", "Jog_Start", "Jog"}));
  a.set_bool("sprint", true);
  EXPECT_EQ(run_and_record(w, a, 0, 1.5f),
            (std::vector<std::string>{"Jog", "Sprint_Start", "Sprint"}));
  EXPECT_TRUE(a.current_state(0).is_tag("Sprint"));
  // sprint is still true here: moveY alone has to bring the figure to a stop. It is cleared
  // afterwards so that a small moveY leads to Walk.
  a.set_float("moveY", 0);
  EXPECT_EQ(run_and_record(w, a, 0, 2),
            (std::vector<std::string>{"Sprint", "Sprint_Stop", "Idle"}));
  a.set_bool("sprint", false);
  a.set_float("moveY", 0.3f);
  EXPECT_EQ(run_and_record(w, a, 0, 1), (std::vector<std::string>{"Idle", "Walk"}));
}

// The stick let go from a jog eases moveY down through the walk's range on its way to 0: the jog
// still ends in its stop, and a jog eased down to a walk steps through the stop's start into it.
TEST_F(PlayerAnimatorAsset, AJogLetGoStopsAndAJogEasedDownWalks) {
  // 0 lets the stick go and 0.3 rests within the walk's range. Both pass through Jog_Stop, and
  // only the last state differs.
  for (float stick : {0.0f, 0.3f}) {
    SCOPED_TRACE(stick);
    Animator& a = w.character(controller());
    a.set_float("moveY", 1);
    w.run_for(1.5f);
    ASSERT_TRUE(a.current_state(0).is_name("Jog"));
    // As the player's locomotion eases moveY: at most 15 a second.
    std::vector<std::string> seen{"Jog"};
    for (int frame = 0; frame < 150; ++frame) {
      // At 15 a second the way from 1 to 0 takes about 0.067 s. Setting moveY to 0 in one jump
      // would skip the values in the walk's range that this test is about.
      a.set_float("moveY", move_towards(a.get_float("moveY"), stick, 15 * kDt));
      w.step(1, kDt);
      const std::string now(a.current_state(0).name);
      if (seen.back() != now) seen.push_back(now);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Jog", "Jog_Stop", stick > 0 ? "Walk" : "Idle"}));
    w->destroy(a.object());
  }
}

TEST_F(PlayerAnimatorAsset, AClimbCarriesTheFigureOntoTheWallAfterTheHold) {
  Animator& a = w.character(controller());
  // The checks below measure the object's position, which the climb moves only through root
  // motion.
  a.set_apply_root_motion(true);
  Transform& t = a.transform();
  a.cross_fade("Climb_2", 0.075f);
  // The behaviour holds the figure at the wall for 0.5 s after the cross-fade starts; the climb's
  // own motion waits for that.
  w.run_for(0.5f);
  EXPECT_TRUE(a.current_state(1).is_tag("Parkour"));
  EXPECT_LT(length(t.position()), 0.02f);
  float done = -1;
  for (int frame = 0; frame < 180 && done < 0; ++frame) {
    w.step(1, kDt);
    // The climb counts as over as soon as the fade to Null begins, even though the Parkour state
    // is still current then.
    if (!a.current_state(1).is_tag("Parkour") || a.next_state(1).is_name("Null")) {
      // The 0.5 s already run are added, and frame + 1 because the step for this frame is done.
      // With a step of 1/60 s, frame 41 would give 0.5 + 42/60 = 1.2 s.
      done = 0.5f + (frame + 1) * kDt;
    }
  }
  // If the climb never ended, done is still -1 and fails here.
  EXPECT_GT(done, 1.05f);
  EXPECT_LT(done, 1.35f);
  w.run_for(0.5f);
  // The extra half second lets the fade finish. In total the climb lifts the figure 1.65 and
  // carries it 0.75 forward, with the 0.5 s wait adding nothing.
  EXPECT_NEAR(t.position().y, 1.65f, 0.03f);
  EXPECT_NEAR(t.position().z, 0.75f, 0.03f);
}

TEST_F(PlayerAnimatorAsset, TheLadderClimbFollowsTheLadderFloat) {
  Animator& a = w.character(controller());
  a.set_apply_root_motion(true);
  a.play("Ladder_Climb");
  a.set_float("ladder", 1);
  w.run_for(1);
  float up = a.transform().position().y;
  // The float scales the climbing speed: 1 gives 0.7 in a second, and -1 for half a second takes
  // 0.7 * 0.5 = 0.35 off again.
  EXPECT_NEAR(up, 0.7f, 0.03f);
  a.set_float("ladder", 0);
  w.run_for(0.5f);
  // The tolerance is much tighter than the others because a ladder value of 0 must hold the figure
  // still, without any drift.
  EXPECT_NEAR(a.transform().position().y, up, 1e-5f);
  a.set_float("ladder", -1);
  w.run_for(0.5f);
  EXPECT_NEAR(a.transform().position().y, up - 0.35f, 0.03f);
}

TEST(GuardController, ATakedownEndsLying) {
  test::AnimationWorld w;
  Animator& a = w.character(w.animation().controller("anim/guard.json"));
  EXPECT_EQ(a.current_state(0).name, "Idle");
  a.cross_fade("Stealth_1", 0.1f);
  // Lying is the last entry of a 4 second run, so the guard does not get up by itself.
  EXPECT_EQ(run_and_record(w, a, 0, 4), (std::vector<std::string>{"Idle", "Stealth_1", "Lying"}));
}

TEST(CameraRigController, HasActionStatesAndTwoLookLayers) {
  test::AnimationWorld w;
  AnimatorController& c = w.animation().controller("anim/camera_rig.json");
  GameObject& root = w->create_object("rig");
  GameObject& holder = w->create_object("CameraAnim", &root.transform());
  // An offset other than zero, so that an animation which overwrote the holder's own position
  // would be noticed in the later checks of y.
  holder.transform().set_local_position(Vec3(0, 0.5f, 0));
  Animator& a = holder.add_component<Animator>();
  a.set_controller(&c);
  // The weights of layers 1 and 2 are read below, so fewer than three layers must end the test.
  ASSERT_GE(a.layer_count(), 3);
  EXPECT_TRUE(a.has_parameter("x", ParameterKind::floating));
  EXPECT_TRUE(a.has_parameter("y", ParameterKind::floating));
  // Both look layers start without weight and have no effect until code raises them.
  EXPECT_EQ(a.layer_weight(1), 0);
  EXPECT_EQ(a.layer_weight(2), 0);
  for (const char* s : {"Shake", "Takedown_CloseUp"}) {
    SCOPED_TRACE(s);
    EXPECT_EQ(c.find_layer_of(s), 0);
    a.cross_fade(s, 0.01f);
    // 0.01 of the 1 s rest state: the shot starts within the frame.
    EXPECT_EQ(run_and_record(w, a, 0, 3), (std::vector<std::string>{s, "Idle"}));
  }
  // At rest the rig's own pose is untouched; the drone look turns it by "x" and "y".
  EXPECT_NEAR(holder.transform().local_position().y, 0.5f, 1e-5f);
  // From here on layer 1 counts in full; before this, "x" and "y" would not have turned the rig.
  a.set_layer_weight(1, 1);
  a.set_float("x", 1);
  w.step();
  EXPECT_NEAR(holder.transform().local_euler_angles().y, 12, 0.01f);
  // Back to 0 so that the next check sees the pitch alone.
  a.set_float("x", 0);
  a.set_float("y", 1);
  w.step();
  // The look tilts by -8 degrees. Euler angles are read back as 0 to 360, so that appears as 352.
  EXPECT_NEAR(holder.transform().local_euler_angles().x, 360 - 8, 0.01f);
  EXPECT_NEAR(holder.transform().local_position().y, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace fr

// The animator's state machine: queued cross-fades and plays, their timing, state-entry hooks,
// exit times, conditions, any-state transitions and damped parameters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/log.h"
#include "tests/engine/animation/animation_world.h"

namespace fr {
namespace {

using test::kStep;

// A: 1 s, B: 2 s, C: 4 s, all looping with a pose.
const char* kThreeStates = R"({
  "layers": [{"default": "A", "states": [
    {"name": "A", "tag": "ta", "length": 1, "loop": true, "clip": {"cycle": "idle"}},
    {"name": "B", "tag": "tb", "length": 2, "loop": true, "clip": {"cycle": "walk"}},
    {"name": "C", "tag": "tc", "length": 4, "loop": true, "clip": {"cycle": "jog"}}
  ]}]
})";

// Plays small controllers written as inline JSON and checks what the state queries report after a
// known number of frames. A play or cross-fade asked for between steps waits for the next
// animation update, and that step already counts towards the fade and the time of the state
// entered. Hooks are made from the JSON, so they write to the fixture's list through a global that
// is set and cleared around each test. The helper here gives "-" when no state is being entered,
// so both cases compare as plain strings.
std::string next_name(const Animator& a, int layer) {
  AnimatorStateInfo n = a.next_state(layer);
  return n.valid ? std::string(n.name) : "-";
}

struct FadeCase {
  const char* from;
  const char* to;
  float normalized;
  int frames;  // normalised duration x length of the state left, in 0.125 s frames
};

// The duration is a fraction of the state being left, so the same 0.5 takes 4 frames out of A (1
// s) but 8 out of B (2 s). The 0.0625 row lasts 0.0625 x 2 s = one frame: it starts and ends
// inside a single update and never shows a next state.
TEST(AnimatorCrossFade, TimelineOfCurrentAndNextFollowsTheStateLeft) {
  const FadeCase cases[] = {
      {"A", "B", 0.5f, 4},   // 0.5 x 1 s
      {"B", "A", 0.5f, 8},   // 0.5 x 2 s
      {"C", "A", 0.25f, 8},  // 0.25 x 4 s
      {"B", "C", 0.0625f, 1},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    test::AnimationWorld w;
    Animator& a = w.character(w.controller(kThreeStates));
    a.play(c.from);
    // play() is queued as well, so one step is needed before the fade can start from the state in
    // the row.
    w.step(1, kStep);
    ASSERT_EQ(a.current_state(0).name, c.from);

    a.cross_fade(c.to, c.normalized);
    // Queued: until the animation update, the queries show the old state.
    EXPECT_EQ(a.current_state(0).name, c.from);
    EXPECT_EQ(next_name(a, 0), "-");
    EXPECT_FALSE(a.is_in_transition(0));

    for (int frame = 1; frame <= c.frames; ++frame) {
      w.step(1, kStep);
      SCOPED_TRACE("frame " + std::to_string(frame));
      if (frame < c.frames) {
        EXPECT_EQ(a.current_state(0).name, c.from);
        EXPECT_EQ(next_name(a, 0), c.to);
        EXPECT_TRUE(a.is_in_transition(0));
        // Adding 32 turns an ASCII capital into its small letter, so state "B" is expected to
        // carry the tag "tb".
        EXPECT_EQ(a.next_state(0).tag, std::string("t") + static_cast<char>(c.to[0] + 32));
      } else {
        EXPECT_EQ(a.current_state(0).name, c.to);
        EXPECT_EQ(next_name(a, 0), "-");
        EXPECT_FALSE(a.is_in_transition(0));
      }
    }
    // The state entered has run since the start of the cross-fade.
    AnimatorStateInfo now = a.current_state(0);
    // From B to A this is 8 x 0.125 / 1 = 1: the normalised time of a looping state counts on past
    // a full cycle and does not wrap to 0. From A to B it is 0.5 / 2 = 0.25.
    EXPECT_NEAR(now.normalized_time, c.frames * kStep / now.length, 1e-5f);
  }
}

TEST(AnimatorCrossFade, ZeroDurationSwitchesAtTheUpdate) {
  test::AnimationWorld w;
  Animator& a = w.character(w.controller(kThreeStates));
  a.cross_fade("B", 0);
  EXPECT_EQ(a.current_state(0).name, "A");
  w.step(1, kStep);
  EXPECT_EQ(a.current_state(0).name, "B");
  EXPECT_FALSE(a.is_in_transition(0));
}

TEST(AnimatorCrossFade, FixedTimeLastsSeconds) {
  test::AnimationWorld w;
  Animator& a = w.character(w.controller(kThreeStates));
  // The time is in seconds whatever the lengths of A and C: 0.25 s is two frames, the first
  // showing C as the next state and the second ending the fade.
  a.cross_fade_in_fixed_time("C", 0.25f);
  w.step(1, kStep);
  EXPECT_EQ(next_name(a, 0), "C");
  w.step(1, kStep);
  EXPECT_EQ(a.current_state(0).name, "C");
}

TEST(AnimatorCrossFade, TheLastRequestOfAFrameWins) {
  test::AnimationWorld w;
  Animator& a = w.character(w.controller(kThreeStates));
  a.cross_fade("B", 0.5f);
  // The second request replaces the one still waiting, so B is never entered.
  a.cross_fade("C", 0.5f);
  w.step(1, kStep);
  EXPECT_EQ(next_name(a, 0), "C");
}

// When a fade interrupts another, only one of the two states blended so far can be the one left.
// After 1 of 4 frames A still has the larger share and stays current; after 3 of 4 it is B. The
// choice also sets the length of the new fade, since its 0.5 is measured against the state left:
// 0.5 x 1 s or 0.5 x 2 s.
TEST(AnimatorCrossFade, AnInterruptLeavesTheStateThatShowsMore) {
  struct Case {
    int frames_before;  // of the 4-frame A -> B fade
    const char* left;
    float seconds;  // 0.5 x the length of the state left
  };
  for (Case c : {Case{1, "A", 0.5f}, Case{3, "B", 1.0f}}) {
    SCOPED_TRACE(c.frames_before);
    test::AnimationWorld w;
    Animator& a = w.character(w.controller(kThreeStates));
    a.cross_fade("B", 0.5f);
    w.step(c.frames_before, kStep);
    a.cross_fade("C", 0.5f);
    w.step(1, kStep);
    EXPECT_EQ(a.current_state(0).name, c.left);
    EXPECT_EQ(next_name(a, 0), "C");
    // Both quotients, 4 and 8, are exact because the frame time is a power of two, so the cast
    // drops nothing. One frame of the new fade has already run above, hence one less in the step
    // below.
    int frames = static_cast<int>(c.seconds / kStep);
    w.step(frames - 1, kStep);
    EXPECT_EQ(a.current_state(0).name, "C");
  }
}

// Asks for a cross-fade in its every-frame call and looks at the state then and late.
class Asker : public Behaviour {
 public:
  // Must be set before ask, as both calls use it without a check.
  Animator* animator = nullptr;
  bool ask = false;
  std::string update_current, update_next, late_current, late_next;
  void update() override {
    if (!ask) return;
    animator->cross_fade("B", 0.5f);
    update_current = animator->current_state(0).name;
    update_next = next_name(*animator, 0);
  }
  void late_update() override {
    if (!ask) return;
    // Cleared here and not in update(), so that both calls of the same frame record their view and
    // later frames leave it alone.
    ask = false;
    late_current = animator->current_state(0).name;
    late_next = next_name(*animator, 0);
  }
};

// The animation update runs between update() and late_update(). A request made in update() is
// therefore invisible to the rest of that call, but the late call of the same frame already sees B
// being entered.
TEST(AnimatorCrossFade, BehavioursSeeTheOldStateUntilTheAnimationUpdate) {
  test::AnimationWorld w;
  Animator& a = w.character(w.controller(kThreeStates));
  Asker& asker = a.object().add_component<Asker>();
  asker.animator = &a;
  w.step(1, kStep);
  asker.ask = true;
  w.step(1, kStep);
  EXPECT_EQ(asker.update_current, "A");
  EXPECT_EQ(asker.update_next, "-");
  EXPECT_EQ(asker.late_current, "A");
  EXPECT_EQ(asker.late_next, "B");
}

// "Dup" is on layers 1 and 2. Without a layer the search stops at the first one that holds the
// name, so layer 2 must stay in "Null" until it is named explicitly.
TEST(AnimatorPlay, SwitchesAtTheUpdateOnTheFirstLayerHoldingTheName) {
  test::AnimationWorld w;
  Animator& a = w.character(w.controller(R"({
    "layers": [
      {"default": "Idle", "states": [{"name": "Idle"}]},
      {"default": "Null", "states": [{"name": "Null"}, {"name": "Dup", "length": 2}]},
      {"default": "Null", "states": [{"name": "Null"}, {"name": "Dup", "length": 2}]}
    ]
  })"));
  a.play("Dup");
  EXPECT_EQ(a.current_state(1).name, "Null");
  w.step(1, kStep);
  EXPECT_EQ(a.current_state(1).name, "Dup");
  EXPECT_FALSE(a.is_in_transition(1));
  // The update that switches also advances the new state: 0.125 s of a 2 s state is 0.0625. With a
  // start offset of 0.5, as below, the same step ends at 0.5625.
  EXPECT_NEAR(a.current_state(1).normalized_time, kStep / 2, 1e-6f);
  EXPECT_EQ(a.current_state(2).name, "Null");

  a.play("Dup", 2, 0.5f);
  w.step(1, kStep);
  EXPECT_EQ(a.current_state(2).name, "Dup");
  EXPECT_NEAR(a.current_state(2).normalized_time, 0.5f + kStep / 2, 1e-6f);
}

// Failed requests are dropped when looked up, not queued, so the step has nothing to apply. The
// two calls with "Nope" share one warning although one is a play and the other a cross-fade; "A"
// exists, but not on layer 7, and gets its own.
TEST(AnimatorPlay, UnknownStatesAreReportedOnceAndChangeNothing) {
  test::AnimationWorld w;
  Animator& a = w.character(w.controller(kThreeStates));
  LogCapture log;
  a.play("Nope");
  a.cross_fade("Nope", 0.1f);
  a.cross_fade("A", 0.1f, 7);
  w.step(1, kStep);
  EXPECT_EQ(a.current_state(0).name, "A");
  EXPECT_FALSE(a.is_in_transition(0));
  EXPECT_EQ(log.count(LogLevel::warning), 2);  // once per name
  EXPECT_TRUE(log.contains("no state \"Nope\" on any layer"));
  EXPECT_TRUE(log.contains("no state \"A\" on layer 7"));
  EXPECT_FALSE(a.current_state(7).valid);
}

// --- state-entry hooks ---------------------------------------------------------------------

struct Entry {
  std::string object, state, label;
  int layer;
  float normalized_time;
};
// Points at the running fixture's list and is null outside a test. A controller with a RecordEntry
// hook may therefore only be played under AnimatorHooks or a class derived from it.
std::vector<Entry>* g_entries = nullptr;

class RecordEntry : public StateHook {
 public:
  // Ties the "label" key of a hook's JSON to the member, which lets two hooks of the same type on
  // one state be told apart. The key may be left out.
  static void declare(Fields<RecordEntry>& f) { f.field("label", &RecordEntry::label); }
  void on_state_enter(Animator& a, const AnimatorStateInfo& s, int layer) override {
    g_entries->push_back({a.object().name(), std::string(s.name), label, layer, s.normalized_time});
  }
  std::string label;
};

// Cross-fades the animator of another object when its state is entered.
class FadeOther : public StateHook {
 public:
  static void declare(Fields<FadeOther>& f) {
    f.field("target", &FadeOther::target).field("state", &FadeOther::state);
  }
  void on_state_enter(Animator& a, const AnimatorStateInfo&, int) override {
    // The target is looked up by name when the hook runs, not when the controller is loaded, so
    // two controllers can name each other's objects before both exist. By the time the state is
    // entered, an object of that name with an Animator must be there.
    a.world().find(target)->get_component<Animator>()->cross_fade(state, 0.25f);
  }
  std::string target, state;
};

class AnimatorHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    g_entries = &entries;
    // Hook types belong to the animation service of this test's world, so they are registered
    // again for each test, before it loads a controller that names them.
    w.animation().register_hook<RecordEntry>("RecordEntry");
    w.animation().register_hook<FadeOther>("FadeOther");
  }
  void TearDown() override { g_entries = nullptr; }

  // Layer 1 rests in "Null" (1 s); "X" (0.5 s) goes back to it by exit time over 0.125 s.
  AnimatorController& action_controller() {
    return w.controller(R"({
      "layers": [
        {"default": "Idle", "states": [{"name": "Idle", "clip": {"cycle": "idle"}, "loop": true}]},
        {"default": "Null", "states": [
          {"name": "Null"},
          {"name": "X", "tag": "Action", "length": 0.5, "clip": {"cycle": "walk"},
           "hooks": [{"type": "RecordEntry", "label": "x"}],
           "transitions": [{"to": "Null", "exit_time": 1, "duration": 0.25}]}
        ]}
      ]
    })");
  }

  test::AnimationWorld w;
  std::vector<Entry> entries;
};

// An entry is counted when a state starts to be entered, not when its fade ends. Four ways in are
// tried in turn: a fade from "Null", the same again later, a play during that fade, and a fade
// from X into itself.
TEST_F(AnimatorHooks, RunOnceAtTheStartOfEntryAndAgainOnReentry) {
  Animator& a = w.character(action_controller());
  a.cross_fade("X", 0.25f);  // 0.25 x 1 s of "Null": two frames
  EXPECT_TRUE(entries.empty());
  w.step(1, kStep);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].object, "character");
  EXPECT_EQ(entries[0].state, "X");
  EXPECT_EQ(entries[0].label, "x");
  EXPECT_EQ(entries[0].layer, 1);
  // The hook runs before the state is advanced, so it sees 0 although the state has moved on by
  // one frame when the step returns.
  EXPECT_EQ(entries[0].normalized_time, 0);
  EXPECT_EQ(next_name(a, 1), "X");  // the hook ran at the start of the cross-fade

  // X starts its return at 0.5 s, the fourth frame since the request, and is gone one frame later.
  // Ten more steps leave plenty of room, and "Null" has no hook to add an entry.
  w.step(10, kStep);  // the fade ends, X plays out and returns to "Null"
  EXPECT_EQ(a.current_state(1).name, "Null");
  EXPECT_EQ(entries.size(), 1u);

  a.cross_fade("X", 0.25f);
  w.step(1, kStep);
  EXPECT_EQ(entries.size(), 2u);
  a.play("X");  // entering the state that is being entered restarts it: a new entry
  w.step(1, kStep);
  EXPECT_EQ(entries.size(), 3u);
  EXPECT_EQ(a.current_state(1).name, "X");
  // 0.5 x 0.5 s is two frames, so after one step the fade is still running and X shows as both the
  // current and the next state.
  a.cross_fade("X", 0.5f);  // and so does a cross-fade from the state into itself
  w.step(1, kStep);
  EXPECT_EQ(entries.size(), 4u);
  EXPECT_EQ(a.current_state(1).name, "X");
  EXPECT_EQ(next_name(a, 1), "X");
}

TEST_F(AnimatorHooks, AnExitTimeTransitionReturnsToNull) {
  Animator& a = w.character(action_controller());
  a.play("X");
  w.step(1, kStep);  // X at 0.25
  EXPECT_EQ(a.current_state(1).name, "X");
  w.step(3, kStep);  // X reaches 1: the return starts
  EXPECT_EQ(a.current_state(1).name, "X");
  EXPECT_EQ(next_name(a, 1), "Null");
  w.step(1, kStep);  // 0.25 x 0.5 s later
  EXPECT_EQ(a.current_state(1).name, "Null");
  EXPECT_FALSE(a.is_in_transition(1));
  // The one entry is from play(), which calls hooks just as a fade does.
  EXPECT_EQ(entries.size(), 1u);
}

// Animators are updated one after another, so a hook can reach one that has already run this frame
// or one still to run. The fade must start on the next frame in both cases, or the result would
// depend on the order of creation. Swapping the roles of the two characters covers both orders.
TEST_F(AnimatorHooks, ACrossFadeAskedForByAHookStartsNextFrameWhicheverAnimatorRunsFirst) {
  const char* kController = R"({
    "layers": [{"default": "Idle", "states": [
      {"name": "Idle", "loop": true},
      {"name": "Trigger", "loop": true, "hooks": [{"type": "FadeOther", "target": "%s", "state": "Target"}]},
      {"name": "Target", "loop": true}
    ]}]
  })";
  auto make = [&](const char* target, const std::string& path) {
    char text[512];
    // The template with either name fits in 512 bytes; snprintf would cut a longer one short,
    // which leaves broken JSON.
    std::snprintf(text, sizeof text, kController, target);
    return &w.controller(text, path);
  };
  Animator& first = w.character(*make("second", "first.json"), "first");
  Animator& second = w.character(*make("first", "second.json"), "second");
  for (auto [trigger, other] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
    SCOPED_TRACE(trigger->object().name());
    trigger->play("Trigger");
    other->play("Idle");
    w.step(1, kStep);
    EXPECT_EQ(trigger->current_state(0).name, "Trigger");
    // The hook has run in this step, yet the other animator shows no fade until the following one.
    EXPECT_EQ(next_name(*other, 0), "-");
    w.step(1, kStep);
    EXPECT_EQ(next_name(*other, 0), "Target");
    trigger->play("Idle");
    // The fade into "Target" takes 0.25 x 1 s = two frames. Four steps let it finish and bring the
    // trigger back to "Idle" before the roles are swapped.
    w.step(4, kStep);
  }
}

// With two hooks on one state, a single entry gives two records, in the order of the JSON.
TEST_F(AnimatorHooks, AutomaticTransitionsCallTheHooksOfTheStateEntered) {
  Animator& a = w.character(w.controller(R"({
    "parameters": [{"name": "go", "type": "bool"}],
    "layers": [{"default": "Idle", "states": [
      {"name": "Idle", "transitions": [{"to": "Next", "when": [["go", "==", true]], "duration": 0.5}]},
      {"name": "Next", "hooks": [{"type": "RecordEntry", "label": "a"}, {"type": "RecordEntry", "label": "b"}]}
    ]}]
  })"));
  w.step(2, kStep);
  EXPECT_TRUE(entries.empty());
  a.set_bool("go", true);
  w.step(1, kStep);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "a");
  EXPECT_EQ(entries[1].label, "b");
  // The fade lasts 0.5 x 1 s = four frames, so eight steps run past its end: finishing it is not
  // another entry.
  w.step(8, kStep);
  EXPECT_EQ(entries.size(), 2u);
}

// --- transitions ---------------------------------------------------------------------------

struct ConditionCase {
  const char* when;
  float f;
  int i;
  bool b;
  bool fires;
};

TEST(AnimatorTransitions, FireWhenEveryConditionHolds) {
  // The rows that sit on a limit tell strict from inclusive comparisons: at 0.5, ">" must not fire
  // and ">=" must. 0.5 is exact in binary, so rounding cannot blur this. The last two rows differ
  // only in b and show that one true condition out of two is not enough.
  const ConditionCase cases[] = {
      {R"([["f", ">", 0.5]])", 0.6f, 0, false, true},
      {R"([["f", ">", 0.5]])", 0.5f, 0, false, false},
      {R"([["f", "<", 0.5]])", 0.4f, 0, false, true},
      {R"([["f", ">=", 0.5]])", 0.5f, 0, false, true},
      {R"([["f", "<=", 0.5]])", 0.6f, 0, false, false},
      {R"([["i", "==", 3]])", 0, 3, false, true},
      {R"([["i", "==", 3]])", 0, 2, false, false},
      {R"([["i", "!=", 3]])", 0, 2, false, true},
      {R"([["i", ">", 3]])", 0, 3, false, false},
      {R"([["i", "<", 3]])", 0, 2, false, true},
      {R"([["b", "==", true]])", 0, 0, true, true},
      {R"([["b", "==", true]])", 0, 0, false, false},
      {R"([["b", "!=", true]])", 0, 0, false, true},
      {R"([["f", ">", 0.5], ["b", "==", true]])", 0.6f, 0, false, false},
      {R"([["f", ">", 0.5], ["b", "==", true]])", 0.6f, 0, true, true},
  };
  int n = 0;
  for (const ConditionCase& c : cases) {
    SCOPED_TRACE(std::string(c.when) + " f=" + std::to_string(c.f) + " i=" + std::to_string(c.i) +
                 " b=" + std::to_string(c.b));
    test::AnimationWorld w;
    std::string json = R"({
      "parameters": [{"name": "f", "type": "float"}, {"name": "i", "type": "int"},
                     {"name": "b", "type": "bool"}],
      "layers": [{"default": "Start", "states": [
        {"name": "Start", "transitions": [{"to": "Yes", "duration": 0, "when": )" +
                       std::string(c.when) + R"(}]},
        {"name": "Yes"}
      ]}]
    })";
    Animator& a = w.character(w.controller(json, "case" + std::to_string(n++) + ".json"));
    a.set_float("f", c.f);
    a.set_integer("i", c.i);
    a.set_bool("b", c.b);
    // With no duration the switch is complete in one update, and "Yes" has no way out, so a second
    // step cannot change the answer.
    w.step(2, kStep);
    EXPECT_EQ(a.current_state(0).name, c.fires ? "Yes" : "Start");
  }
}

// The condition is true from the first frame by its default, so only the exit time can hold the
// transition back. Time is tested after it has advanced and the limit is inclusive: 3 x 0.125 =
// 0.375 stays, 4 x 0.125 = 0.5 leaves in that same step.
TEST(AnimatorTransitions, AnExitTimeHoldsBackAConditionThatHolds) {
  test::AnimationWorld w;
  Animator& a = w.character(w.controller(R"({
    "parameters": [{"name": "b", "type": "bool", "default": true}],
    "layers": [{"default": "Start", "states": [
      {"name": "Start", "length": 1,
       "transitions": [{"to": "Yes", "duration": 0, "exit_time": 0.5, "when": [["b", "==", true]]}]},
      {"name": "Yes"}
    ]}]
  })"));
  w.step(3, kStep);  // 0.375
  EXPECT_EQ(a.current_state(0).name, "Start");
  w.step(1, kStep);  // 0.5
  EXPECT_EQ(a.current_state(0).name, "Yes");
}

// With f at 1, "High" fails (1 > 2) while "Mid" and "Low" both hold. "Mid" is listed earlier and
// wins; changing the order of transitions in a controller can thus change its behaviour.
TEST(AnimatorTransitions, TheFirstReadyTransitionInFileOrderWins) {
  test::AnimationWorld w;
  Animator& a = w.character(w.controller(R"({
    "parameters": [{"name": "f", "type": "float", "default": 1}],
    "layers": [{"default": "Start", "states": [
      {"name": "Start", "transitions": [
        {"to": "High", "duration": 0, "when": [["f", ">", 2]]},
        {"to": "Mid", "duration": 0, "when": [["f", ">", 0.5]]},
        {"to": "Low", "duration": 0, "when": [["f", ">", 0]]}
      ]},
      {"name": "High"}, {"name": "Mid"}, {"name": "Low"}
    ]}]
  })"));
  w.step(1, kStep);
  EXPECT_EQ(a.current_state(0).name, "Mid");
}

// Takes over the hook registration and the entry list, which the any-state tests use to count how
// often the target is entered.
class AnimatorAnyState : public AnimatorHooks {};

TEST_F(AnimatorAnyState, TransitionsLeaveEveryStateButDoNotReenterTheirTarget) {
  Animator& a = w.character(w.controller(R"({
    "parameters": [{"name": "hit", "type": "bool"}],
    "layers": [{"default": "Idle",
      "any_state": [{"to": "Hit", "when": [["hit", "==", true]], "duration": 0}],
      "states": [
        {"name": "Idle", "loop": true},
        {"name": "Run", "loop": true},
        {"name": "Hit", "length": 0.5, "hooks": [{"type": "RecordEntry", "label": "hit"}],
         "transitions": [{"to": "Idle", "exit_time": 1, "duration": 0}]}
      ]}]
  })"));
  for (const char* from : {"Run", "Idle"}) {
    SCOPED_TRACE(from);
    // The list is shared by both rounds, and the count below is for one round.
    entries.clear();
    a.play(from);
    w.step(1, kStep);
    a.set_bool("hit", true);
    w.step(1, kStep);
    EXPECT_EQ(a.current_state(0).name, "Hit");
    w.step(2, kStep);  // still true: no new entry
    EXPECT_EQ(entries.size(), 1u);
    // The parameter has to be off before "Hit" plays out. If it were still on, the any-state
    // transition would fire again as soon as the state returned to "Idle". Two of its four frames
    // are over by now, so four more steps go past the exit time.
    a.set_bool("hit", false);
    w.step(4, kStep);
    EXPECT_EQ(a.current_state(0).name, "Idle");
  }
}

TEST_F(AnimatorAnyState, CanEnterSelfWhenAllowed) {
  Animator& a = w.character(w.controller(R"({
    "parameters": [{"name": "hit", "type": "bool"}],
    "layers": [{"default": "Idle",
      "any_state": [{"to": "Hit", "when": [["hit", "==", true]], "duration": 0, "can_enter_self": true}],
      "states": [{"name": "Idle"}, {"name": "Hit", "hooks": [{"type": "RecordEntry"}]}]
    }]
  })"));
  a.set_bool("hit", true);
  w.step(3, kStep);
  // One entry per step: the first from "Idle", the other two from "Hit" into itself, as the
  // condition stays true and the fade has no duration.
  EXPECT_EQ(entries.size(), 3u);
}

// --- parameters ----------------------------------------------------------------------------

TEST(AnimatorParameters, KeepTheirKindsAndDefaults) {
  test::AnimationWorld w;
  Animator& a = w.character(w.controller(R"({
    "parameters": [{"name": "f", "type": "float", "default": 0.5}, {"name": "i", "type": "int", "default": 4},
                   {"name": "b", "type": "bool", "default": true}],
    "layers": [{"default": "S", "states": [{"name": "S"}]}]
  })"));
  EXPECT_EQ(a.get_float("f"), 0.5f);
  EXPECT_EQ(a.get_integer("i"), 4);
  EXPECT_TRUE(a.get_bool("b"));
  EXPECT_TRUE(a.has_parameter("f", ParameterKind::floating));
  EXPECT_FALSE(a.has_parameter("f", ParameterKind::boolean));
  EXPECT_FALSE(a.has_parameter("g"));
  // Capturing starts here, so the count below covers only the calls that follow: one warning for
  // "f", though it is set twice, and one for "missing", which reads as 0.
  LogCapture log;
  a.set_bool("f", true);  // wrong kind: reported, value kept
  a.set_bool("f", true);
  EXPECT_EQ(a.get_float("f"), 0.5f);
  EXPECT_EQ(a.get_float("missing"), 0);
  EXPECT_EQ(log.count(LogLevel::warning), 2);  // once per name
}

TEST(AnimatorParameters, ADampedFloatReachesItsTarget) {
  test::AnimationWorld w;
  Animator& a = w.character(w.controller(R"({
    "parameters": [{"name": "x", "type": "float"}],
    "layers": [{"default": "S", "states": [{"name": "S"}]}]
  })"));
  const float dt = 1.0f / 60;
  float last = 0;
  for (int frame = 1; frame <= 120; ++frame) {
    // The value moves inside this call, by the time passed in, and the world is never stepped. A
    // damped parameter therefore has to be set again every frame until it arrives.
    a.set_float("x", 1, 0.1f, dt);
    float v = a.get_float("x");
    // It may neither fall back nor pass the target by more than rounding.
    EXPECT_GE(v, last);
    EXPECT_LE(v, 1.0f + 1e-4f);
    last = v;
    // Six frames of 1/60 s make 0.1 s. The full run of 120 frames is 2 s, twenty smooth times,
    // which is why the final value can be held to 0.001.
    if (frame == 6) {  // one smooth time in: on its way, not there
      EXPECT_GT(v, 0.2f);
      EXPECT_LT(v, 0.9f);
    }
  }
  EXPECT_NEAR(a.get_float("x"), 1, 1e-3f);
  a.set_float("x", -1, 0, dt);  // no damping: at once
  EXPECT_EQ(a.get_float("x"), -1);
}

TEST(AnimatorLayers, WeightsAndNames) {
  test::AnimationWorld w;
  Animator& a = w.character(w.controller(R"({
    "layers": [
      {"name": "Base", "default": "S", "states": [{"name": "S"}]},
      {"name": "Look", "weight": 0, "default": "S", "states": [{"name": "S"}]}
    ]
  })"));
  EXPECT_EQ(a.layer_count(), 2);
  EXPECT_EQ(a.layer_index("Look"), 1);
  EXPECT_EQ(a.layer_name(0), "Base");
  EXPECT_EQ(a.layer_weight(1), 0);
  a.set_layer_weight(1, 0.65f);
  EXPECT_EQ(a.layer_weight(1), 0.65f);
  a.set_layer_weight(1, 3);
  // Weights are limited to 1, so 3 is stored as 1. A layer that does not exist, such as 5, reads
  // as 0.
  EXPECT_EQ(a.layer_weight(1), 1);
  EXPECT_EQ(a.layer_weight(5), 0);
}

// An Animator may exist before its controller is set. Requests and steps then do nothing, and
// queries return an invalid state, no layers and 0.
TEST(AnimatorComponent, WithoutAControllerAnswersNothing) {
  test::AnimationWorld w;
  Animator& a = w->create_object("empty").add_component<Animator>();
  LogCapture log;
  a.cross_fade("X", 0.1f);
  w.step(1, kStep);
  EXPECT_FALSE(a.current_state(0).valid);
  EXPECT_EQ(a.layer_count(), 0);
  EXPECT_EQ(a.get_float("x"), 0);
}

TEST(AnimatorComponent, InactiveAnimatorsDoNotAdvance) {
  test::AnimationWorld w;
  Animator& a = w.character(w.controller(kThreeStates));
  w.step(1, kStep);
  float t = a.current_state(0).normalized_time;
  a.object().set_active(false);
  w.step(4, kStep);
  EXPECT_EQ(a.current_state(0).normalized_time, t);
  a.object().set_active(true);
  w.step(1, kStep);
  // The state resumes where it stopped: one more frame takes it from 0.125 to 0.25, and the four
  // steps spent inactive are not made up. Seconds and normalised time can be added here because A
  // lasts exactly 1 s.
  EXPECT_NEAR(a.current_state(0).normalized_time, t + kStep, 1e-6f);
}

}  // namespace
}  // namespace fr

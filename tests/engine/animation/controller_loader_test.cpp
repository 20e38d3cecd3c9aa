// Controller files: hook fields arrive in the hooks, and bad data is a load error that names the
// file, the state and the field.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/engine/animation/animation_world.h"
#include "tests/engine/temp_dir.h"

namespace fr {
namespace {

// Loads controllers from short JSON texts and checks both sides of the loader: values that reach a
// hook, and the text of the error for bad data. Probe is the hook that carries the values. The
// loader fills its fields, its state entry copies them into the vector behind g_seen, and the test
// reads them there. The fixture registers the hook types before a test body runs, so the JSON may
// name them. Error tests catch std::runtime_error and look for fragments of its text, so the
// loader's wording may change around those fragments but not within them.
enum class Mode { calm, wild };
// The names stand in the order of the enumerators: "wild" is at index 1, the value of Mode::wild.
// Keep both lists in step when adding a mode. The vector is static because callers receive a
// reference to it.
const std::vector<std::string>& enum_names(Mode) {
  static const std::vector<std::string> names{"calm", "wild"};
  return names;
}

// A copy of Probe's declared fields at one state entry. Probe fills it by position with a braced
// list, so a new or moved member needs the same change in on_state_enter.
struct Seen {
  float amount;
  Vec2 fix;
  Mode mode;
  std::vector<float> values;
  bool flag;
};
// The test has no handle on the Probe objects a controller uses, so they report through this
// pointer. Null means nobody is listening.
std::vector<Seen>* g_seen = nullptr;

// The defaults differ from the values the first test puts in its JSON (amount 1 against 2.5, calm
// against wild), so a field that was never read shows up as its default.
class Probe : public StateHook {
 public:
  // hidden goes through state() and not field(). That keeps it out of what a controller file may
  // set: a file that names it gets "unknown field", as the "hook state field" case expects.
  static void declare(Fields<Probe>& f) {
    f.field("amount", &Probe::amount)
        .field("fix", &Probe::fix)
        .field("mode", &Probe::mode)
        .field("values", &Probe::values)
        .field("flag", &Probe::flag)
        .state("hidden", &Probe::hidden);
  }
  void on_state_enter(Animator&, const AnimatorStateInfo&, int) override {
    // The braces follow the member order of Seen. Without the null check, entering a state with a
    // Probe while no test listens would write through a null pointer.
    if (g_seen) g_seen->push_back({amount, fix, mode, values, flag});
  }
  float amount = 1;
  Vec2 fix{0, 0};
  Mode mode = Mode::calm;
  std::vector<float> values;
  bool flag = false;
  int hidden = 0;
};

class HoldsObject : public StateHook {
 public:
  // Registering this type succeeds; the error comes when a controller file gives "target" a value,
  // because a controller cannot refer to scene objects.
  static void declare(Fields<HoldsObject>& f) { f.field("target", &HoldsObject::target); }
  void on_state_enter(Animator&, const AnimatorStateInfo&, int) override {}
  Ref<GameObject> target;
};

class ControllerLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration has to come before a controller is read, or the loader would answer "unknown
    // hook type" and hide the error a case is after.
    w.animation().register_hook<Probe>("Probe");
    w.animation().register_hook<HoldsObject>("HoldsObject");
  }
  // The text of the load error for a controller whose only layer holds `states`.
  std::string error_for(const std::string& states, const std::string& extra = "") {
    // extra lands between "default" and "states", so a non-empty one must end with a comma, as the
    // any_state case does. The parameters go (bool) and f (float) are there for conditions to
    // name. The default is "S", so a list without a state S fails on that alone.
    std::string json =
        R"({"parameters": [{"name": "go", "type": "bool"}, {"name": "f", "type": "float"}],
                          "layers": [{"default": "S", )" +
        extra + R"("states": )" + states + "}]}";
    try {
      w.controller(json, "anim/bad.json");
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    // Reached when nothing was thrown. The text holds none of the expected fragments, so a case
    // that loads by mistake fails and prints "(loaded)".
    return "(loaded)";
  }
  test::AnimationWorld w;
};

TEST_F(ControllerLoader, HookFieldsAreReadIntoTheHook) {
  std::vector<Seen> seen;
  g_seen = &seen;
  // Idle is the default so that the Probe state is entered by play() and not at the start. The
  // second Probe has no fields and shows that the first one's values do not leak into it.
  Animator& a = w.character(w.controller(R"({"layers": [{"default": "Idle", "states": [
    {"name": "Idle"},
    {"name": "S", "hooks": [{"type": "Probe", "amount": 2.5, "fix": [0.3, -1.6], "mode": "wild",
                             "values": [1, 2, 3], "flag": true},
                            {"type": "Probe"}]}
  ]}]})"));
  a.play("S");
  w.step();
  // Cleared before the assertions: a failing ASSERT returns at once and would leave the global
  // pointing at a dead local vector.
  g_seen = nullptr;
  // One entry for each hook, in the order the file lists them. The checks below index both, so a
  // wrong count must stop the test here.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].amount, 2.5f);
  EXPECT_EQ(seen[0].fix, Vec2(0.3f, -1.6f));
  EXPECT_EQ(seen[0].mode, Mode::wild);
  EXPECT_EQ(seen[0].values, (std::vector<float>{1, 2, 3}));
  EXPECT_TRUE(seen[0].flag);
  EXPECT_EQ(seen[1].amount, 1);  // defaults where the file says nothing
  EXPECT_EQ(seen[1].mode, Mode::calm);
}

// One faulty controller. states and extra are pasted into the JSON of error_for, and each string
// in mentions must occur in the one error message; what only labels the trace.
struct ErrorCase {
  const char* what;
  std::string states;
  std::string extra;
  std::vector<std::string> mentions;
};

TEST_F(ControllerLoader, BadDataIsAnErrorNamingFileStateAndField) {
  // The object is left open on purpose. Each case adds its fault and closes it: "[" + S +
  // R"("length": 0}])" becomes [{"name": "S", "length": 0}].
  const std::string S = R"({"name": "S", )";
  // Each row should hold a single fault, or another check may answer first. The large numbers are
  // chosen for that: 3e38 still fits a float (the limit is about 3.4e38) and so reaches the range
  // check, while 1e39 does not fit and gets the other message.
  const std::vector<ErrorCase> cases = {
      {"unknown hook type",
       "[" + S + R"("hooks": [{"type": "ParkourFx"}]}])",
       "",
       {"anim/bad.json", "state \"S\"", "hooks[0].type", "unknown hook type \"ParkourFx\""}},
      {"unknown state in a transition",
       "[" + S + R"("transitions": [{"to": "Gone", "exit_time": 1}]}])",
       "",
       {"anim/bad.json", "state \"S\"", "transitions[0].to", "unknown state \"Gone\""}},
      {"hook field of the wrong type",
       "[" + S + R"("hooks": [{"type": "Probe", "fix": "left"}]}])",
       "",
       {"anim/bad.json", "state \"S\"", "Probe.fix", "expected [x, y]"}},
      {"hook number field given text",
       "[" + S + R"("hooks": [{"type": "Probe", "amount": "lots"}]}])",
       "",
       {"anim/bad.json", "state \"S\"", "Probe.amount", "a number"}},
      {"hook enumeration out of its names",
       "[" + S + R"("hooks": [{"type": "Probe", "mode": "angry"}]}])",
       "",
       {"state \"S\"", "Probe.mode", "unknown value \"angry\""}},
      {"unknown hook field",
       "[" + S + R"("hooks": [{"type": "Probe", "amont": 1}]}])",
       "",
       {"state \"S\"", "Probe.amont", "unknown field"}},
      {"hook state field",
       "[" + S + R"("hooks": [{"type": "Probe", "hidden": 1}]}])",
       "",
       {"state \"S\"", "Probe.hidden", "unknown field"}},
      {"hook that refers to a scene object",
       "[" + S + R"("hooks": [{"type": "HoldsObject", "target": "Player"}]}])",
       "",
       {"state \"S\"", "HoldsObject.target", "cannot refer to scene objects"}},
      {"a drone step an age after its state starts",
       "[" + S + R"("hooks": [{"type": "DroneAnimState", "time": 1e9}]}])",
       "",
       {"state \"S\"", "DroneAnimState", "time must lie in 0..3600, got 1e+09"}},
      {"blood beyond a full overlay",
       "[" + S + R"("hooks": [{"type": "CamAnimAction", "damage": 3e38}]}])",
       "",
       {"state \"S\"", "CamAnimAction", "damage must lie in 0..1, got 3e+38"}},
      {"a sound louder than full volume",
       "[" + S + R"("hooks": [{"type": "AudioOnAnimate", "volume": [0.5, 40]}]}])",
       "",
       {"state \"S\"", "AudioOnAnimate", "volume must lie in 0..1, got [0.5, 40]"}},
      {"unknown state field",
       "[" + S + R"("lenght": 2}])",
       "",
       {"state \"S\"", "lenght", "unknown field"}},
      {"wrong type of a state field",
       "[" + S + R"("length": "long"}])",
       "",
       {"state \"S\"", "length", "expected a number"}},
      {"non-positive length", "[" + S + R"("length": 0}])", "", {"state \"S\"", "length"}},
      {"unknown parameter in a condition",
       "[" + S + R"("transitions": [{"to": "S", "when": [["speed", ">", 1]]}]}])",
       "",
       {"state \"S\"", "transitions[0].when[0]", "unknown parameter \"speed\""}},
      {"a bool compared by size",
       "[" + S + R"("transitions": [{"to": "S", "when": [["go", ">", 1]]}]}])",
       "",
       {"state \"S\"", "transitions[0].when[0]", "\"go\""}},
      {"a float compared with a bool",
       "[" + S + R"("transitions": [{"to": "S", "when": [["f", ">", true]]}]}])",
       "",
       {"state \"S\"", "transitions[0].when[0]", "expected a number"}},
      {"a transition that can never wait",
       "[" + S + R"("transitions": [{"to": "S"}]}])",
       "",
       {"state \"S\"", "transitions[0]", "exit time or a condition"}},
      {"unknown procedural cycle",
       "[" + S + R"("clip": {"cycle": "moonwalk"}}])",
       "",
       {"state \"S\"", "clip.cycle", "unknown cycle \"moonwalk\""}},
      {"missing clip file",
       "[" + S + R"("clip": "anim/clips/none.json"}])",
       "",
       {"state \"S\"", "clip", "anim/clips/none.json"}},
      {"root motion window backwards",
       "[" + S + R"("root_motion": {"from": 0.8, "to": 0.2, "move": [0, 1, 0]}}])",
       "",
       {"state \"S\"", "root_motion", "from < to"}},
      {"speed parameter of another kind",
       "[" + S + R"("speed_parameter": "go"}])",
       "",
       {"state \"S\"", "speed_parameter", "not a float"}},
      {"unknown any-state target",
       R"([{"name": "S"}])",
       R"("any_state": [{"to": "Gone", "when": [["go", "==", true]]}], )",
       {"anim/bad.json", "layer 0", "any_state[0].to", "unknown state \"Gone\""}},
      {"unknown resting state",
       R"([{"name": "T"}])",
       "",
       {"anim/bad.json", "layer 0", "default", "unknown state \"S\""}},
      {"a state twice",
       R"([{"name": "S"}, {"name": "S"}])",
       "",
       {"anim/bad.json", "layer 0", "states[1].name", "defined twice"}},
      {"a length too short for its root motion",
       "[" + S + R"("length": 1e-38, "root_motion": {"move": [0, 0, 1]}}])",
       "",
       {"state \"S\"", "length", "0.001..3600"}},
      {"a speed that flings the character away",
       "[" + S + R"("speed": 3e38}])",
       "",
       {"state \"S\"", "speed", "-100..100"}},
      {"a length beyond a float",
       "[" + S + R"("length": 1e39}])",
       "",
       {"state \"S\"", "length", "does not fit a float"}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error = error_for(c.states, c.extra);
    // EXPECT and not ASSERT, so one run reports each missing fragment and goes on to the remaining
    // cases.
    for (const std::string& m : c.mentions)
      EXPECT_NE(error.find(m), std::string::npos) << error;
  }
}

TEST_F(ControllerLoader, FileLevelErrors) {
  struct Case {
    const char* json;
    const char* mention;
  };
  // Two of the parameter rows also have an empty layer list, which is an error by itself. They
  // pass only if parameters are checked before layers. The default 4294967296 is 2 to the power
  // 32, one more than 32 bits can hold.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {R"({"layers": []})", "at least one layer"},
      {R"({"layers": [{"default": "S", "states": [{"name": "S"}]}], "extra": 1})", "extra"},
      {R"({"parameters": [{"name": "p", "type": "double"}], "layers": []})", "parameter \"p\""},
      {R"({"parameters": [{"name": "p", "type": "bool"}, {"name": "p", "type": "int"}],
          "layers": []})",
       "defined twice"},
      {R"({"parameters": [{"name": "p", "type": "int", "default": 4294967296}],
          "layers": [{"default": "S", "states": [{"name": "S"}]}]})",
       "outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      w.controller(c.json, "anim/file.json");
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      std::string text = e.what();
      EXPECT_NE(text.find("anim/file.json"), std::string::npos) << text;
      EXPECT_NE(text.find(c.mention), std::string::npos) << text;
    }
  }
}

TEST_F(ControllerLoader, ControllersLoadOnceByAssetPath) {
  AnimatorController& a = w.animation().controller("anim/guard.json");
  // The asset lookup gives an untyped result, so the kind "controller" must agree with the cast.
  // Equal addresses show that both ways in share one loaded object.
  AnimatorController& b =
      *static_cast<AnimatorController*>(w->asset("controller", "anim/guard.json"));
  EXPECT_EQ(&a, &b);
  EXPECT_THROW(w.animation().controller("anim/none.json"), std::runtime_error);
}

TEST_F(ControllerLoader, ASceneNamingABadControllerDoesNotLoad) {
  testing_support::TempDir dir;
  ASSERT_TRUE(write_file_atomic(dir.file("anim/bad.json"), R"({"layers": [{"default": "S",
    "states": [{"name": "S", "hooks": [{"type": "Nope"}]}]}]})"));
  // The root must point at the temporary directory before the load, since the scene names its
  // controller by a path relative to it.
  w->asset_root = dir.path();
  try {
    w.load(R"({"objects": [{"name": "Player",
      "components": [{"type": "Animator", "controller": "anim/bad.json"}]}]})");
    ADD_FAILURE() << "loaded";
  } catch (const std::runtime_error& e) {
    std::string text = e.what();
    for (const char* m : {"anim/bad.json", "state \"S\"", "hooks[0].type", "\"Nope\""}) {
      EXPECT_NE(text.find(m), std::string::npos) << text;
    }
  }
  // The failed load must not leave a half-built Player behind in the world.
  EXPECT_EQ(w->find("Player"), nullptr);
}

}  // namespace
}  // namespace fr

// Curves of keyframes: the values at and between the keys, the straight line the tween uses by
// default, and curves in scene files (read back for the trace; bad keys refused naming the field).
#include <gtest/gtest.h>

#include "platform/curve.h"
#include "platform/fields.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

// Evaluates curves built in code and curves loaded from scene JSON, and checks that bad key lists
// are refused. Between two keys the value follows a cubic set by their values and tangents;
// outside the keys it holds the nearest end value. The scene tests go through a small component
// with one curve field, whose name must appear in load errors.
TEST(AnimationCurve, HermiteBetweenKeysAndHeldOutsideThem) {
  const AnimationCurve flat_ends({Keyframe{0, 0, 0, 0}, Keyframe{1, 1, 0, 0}});
  struct Case {
    float t, expected;
  };
  // With flat tangents from 0 to 1 the cubic is 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 =
  // 0.15625.
  const Case cases[] = {{-1, 0}, {0, 0}, {0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f},
                        {1, 1},  {2, 1}};
  for (const Case& c : cases)
    EXPECT_NEAR(flat_ends.evaluate(c.t), c.expected, 1e-6f) << c.t;

  const AnimationCurve line = AnimationCurve::linear(0, 0, 1, 1);
  for (float t : {0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f})
    EXPECT_NEAR(line.evaluate(t), t, 1e-6f);
  EXPECT_EQ(line.evaluate(1.5f), 1.0f) << "beyond the last key the value holds";

  const AnimationCurve three(
      {Keyframe{0, 0, 2, 2}, Keyframe{0.5f, 1, 0, 0}, Keyframe{2, -1, 0, 0}});
  EXPECT_NEAR(three.evaluate(0.5f), 1, 1e-6f);
  EXPECT_NEAR(three.evaluate(1.25f), 0, 1e-6f) << "halfway between two flat keys";
  // A curve without keys evaluates to 0.
  EXPECT_EQ(AnimationCurve().evaluate(0.3f), 0.0f);
}

class Curved : public Component {
 public:
  AnimationCurve curve = AnimationCurve::linear(0, 0, 1, 1);
  // The name given here is both the JSON key and the second half of "Curved.curve" in errors.
  static void declare(Fields<Curved>& f) { f.field("curve", &Curved::curve); }
};

TEST(AnimationCurve, ASceneCurveLoadsAndEvaluates) {
  register_type<Curved>("Curved");
  test::TestWorld w;
  w.load(R"({"objects": [{"name": "C", "components": [{"type": "Curved", "curve": [
    {"time": 0, "value": 0}, {"time": 0.5, "value": 1, "inTangent": 0, "outTangent": 0},
    {"time": 1, "value": 0.5}]}]}]})");
  const Curved& c = *w->find("C")->get_component<Curved>();
  ASSERT_EQ(c.curve.keys.size(), 3u);
  EXPECT_EQ(c.curve.evaluate(0.5f), 1.0f);
  EXPECT_EQ(c.curve.evaluate(1.0f), 0.5f);
  // The first key gives no tangents and they count as 0, so halfway to the flat key at 0.5 the
  // value is the mean of 0 and 1.
  EXPECT_NEAR(c.curve.evaluate(0.25f), 0.5f, 1e-6f);
}

TEST(AnimationCurve, BadKeysAreALoadErrorNamingTheField) {
  // Registered in both scene tests, so either can run without the other.
  register_type<Curved>("Curved");
  struct Case {
    const char* name;
    const char* keys;
    const char* says;
  };
  // Key numbers in messages start at 0, so "key 1" is the second key. Times must strictly
  // increase: an equal time is refused like an earlier one.
  const Case cases[] = {
      {"unsorted", R"([{"time": 0.5, "value": 0}, {"time": 0.2, "value": 1}])", "key 1"},
      {"same time", R"([{"time": 0.5, "value": 0}, {"time": 0.5, "value": 1}])", "key 1"},
      {"too large for a float", R"([{"time": 0, "value": 1e40}])", "does not fit"},
      {"no value", R"([{"time": 0}])", "\"value\""},
      {"unknown key field", R"([{"time": 0, "value": 0, "weight": 1}])", "weight"},
      {"not a list", R"({"time": 0})", "a list of keys"},
  };
  for (const Case& c : cases) {
    // A fresh world for each case keeps a failed load from affecting the next.
    test::TestWorld w;
    try {
      w.load(
          std::string(R"({"objects": [{"name": "C", "components": [{"type": "Curved", "curve": )") +
          c.keys + "}]}]}");
      ADD_FAILURE() << c.name << ": loaded";
    } catch (const std::exception& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("Curved.curve"), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << c.name << ": " << what;
    }
  }
}

}  // namespace
}  // namespace fr

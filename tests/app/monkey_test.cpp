// The soak's checks catch what a long session must never show.
#include "app/monkey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/test_world.h"

namespace fr {
namespace {

// Each test hands a world to MonkeyChecks, which takes its baseline at construction, then changes
// the scene and reads the answer. An empty string means nothing is wrong, otherwise the text names
// the object path, the count or the leftovers. Objects made before the checks count as the start.
TEST(MonkeyChecks, ANonFiniteTransformAnywhereInTheTreeIsReported) {
  test::TestWorld w;
  GameObject& root = w->create_object("Root");
  GameObject& child = w->create_object("Leaf", &root.transform());
  MonkeyChecks checks(*w);
  EXPECT_EQ(checks.check(*w), "");
  child.transform().set_local_position(Vec3(0, std::numeric_limits<float>::quiet_NaN(), 0));
  EXPECT_NE(checks.check(*w).find("Root/Leaf"), std::string::npos);
  child.transform().set_local_position(Vec3(0, 0, 0));
  child.transform().set_local_scale(Vec3(std::numeric_limits<float>::infinity(), 1, 1));
  EXPECT_NE(checks.check(*w).find("Root/Leaf"), std::string::npos);
}

TEST(MonkeyChecks, ObjectsPilingUpAreReported) {
  test::TestWorld w;
  for (int i = 0; i < 10; ++i)
    w->create_object("Start");
  MonkeyChecks checks(*w);  // allows twice the start, at least the start + 1000
  for (int i = 0; i < 1000; ++i)
    w->create_object("Spawned");
  // Ten objects at the start give a limit of max(2 x 10, 10 + 1000) = 1010, so exactly 1010 still
  // pass and the next one is reported.
  EXPECT_EQ(checks.check(*w), "");
  w->create_object("OneTooMany");
  EXPECT_NE(checks.check(*w).find("1011 scene objects"), std::string::npos);
  EXPECT_EQ(checks.most_objects(), 1011u);
}

TEST(MonkeyChecks, AClearedSceneLeavesNoObjectsAndNoRoutines) {
  test::TestWorld w;
  w->create_object("Left");
  MonkeyChecks checks(*w);
  EXPECT_NE(checks.check_after_clear(*w).find("objects outlived"), std::string::npos);
  w->clear_scene();
  w.step();
  EXPECT_EQ(checks.check_after_clear(*w), "");
}

}  // namespace
}  // namespace fr

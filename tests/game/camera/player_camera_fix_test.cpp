#include "game/camera/player_camera_fix.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/physics.h"
#include "tests/game/camera/camera_test_support.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using fr::test::field;

// A pivot at the origin looking along +Z; the camera hangs behind it along -Z, so obstacles are
// walls whose near face lies some distance down -Z.
constexpr const char* kRig = R"({"objects": [
  {"name": "Rig", "components": [{"type": "PlayerCameraFix", "m_Cam": "Rig/Pivot/Cam",
     "m_Pivot": "Rig/Pivot", "m_OriginalDist": 4, "mask": ["Default", "Obstacle"]}],
   "children": [{"name": "Pivot", "children": [{"name": "Cam"}]}]}
]})";

// A 6 x 6 wall, 1 thick, whose face towards the pivot is `face` behind it.
std::string Wall(const std::string& name, float face, const std::string& extra = "",
                 const std::string& collider_extra = "") {
  return R"({"objects": [{"name": ")" + name + R"(", "position": [0, 0, )" +
         std::to_string(-(face + 0.5f)) + "]" + extra +
         R"(, "components": [{"type": "BoxCollider", "size": [6, 6, 1])" + collider_extra + "}]}]}";
}

struct FixFixture : ::testing::Test {
  fr::test::TestWorld w;
  PlayerCameraFix* fix = nullptr;
  fr::GameObject* cam = nullptr;

  void SetUp() override {
    camera_test::register_types();
    w.load(kRig);
    fix = w->find("Rig")->get_component<PlayerCameraFix>();
    cam = w->find("Cam");
    ASSERT_NE(fix, nullptr);
    w.step();
  }
  float dist() const { return -cam->transform().local_position().z; }
};

TEST_F(FixFixture, FreeLineKeepsTheWantedDistance) {
  w.run_for(1);
  EXPECT_FLOAT_EQ(dist(), 4);
  EXPECT_FALSE(fix->protecting());
  EXPECT_FLOAT_EQ(cam->transform().local_position().x, 0);
  EXPECT_FLOAT_EQ(cam->transform().local_position().y, 0);
}

TEST_F(FixFixture, SolidWallPullsTheCameraQuicklyToItsFace) {
  w.load(Wall("Wall", 1.5f));
  w.run_for(0.2f);
  EXPECT_TRUE(fix->protecting());
  EXPECT_NEAR(dist(), 1.5f, 0.06f);
  w.run_for(1);
  EXPECT_NEAR(dist(), 1.5f, 1e-3);
}

// What never counts as an obstacle, next to the plain wall that does.
struct ObstacleCase {
  const char* name;
  std::string scene;
  bool pulls_in;
};

TEST(PlayerCameraFix, TriggersAndThePlayersBodyNeverPullTheCameraIn) {
  camera_test::register_types();
  const ObstacleCase cases[] = {
      {"plain wall", Wall("Wall", 1.5f), true},
      {"trigger", Wall("Wall", 1.5f, "", R"(, "isTrigger": true)"), false},
      {"collider below a rigid body tagged Player", R"({"objects": [{"name": "Body",
         "tag": "Player", "position": [0, 0, -2], "components": [
         {"type": "Rigidbody", "isKinematic": true, "useGravity": false}],
         "children": [{"name": "Part", "components": [
         {"type": "BoxCollider", "size": [6, 6, 1]}]}]}]})",
       false},
      {"collider on a rigid body tagged Player", R"({"objects": [{"name": "Body",
         "tag": "Player", "position": [0, 0, -2], "components": [
         {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
         {"type": "BoxCollider", "size": [6, 6, 1]}]}]})",
       false},
      {"rigid body with another tag", R"({"objects": [{"name": "Crate", "tag": "Respawn",
         "position": [0, 0, -2], "components": [
         {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
         {"type": "BoxCollider", "size": [6, 6, 1]}]}]})",
       true},
  };
  for (const ObstacleCase& c : cases) {
    SCOPED_TRACE(c.name);
    fr::test::TestWorld w;
    w.load(kRig);
    w.load(c.scene);
    w.run_for(1);
    auto* fix = w->find("Rig")->get_component<PlayerCameraFix>();
    const float d = -w->find("Cam")->transform().local_position().z;
    EXPECT_EQ(fix->protecting(), c.pulls_in);
    EXPECT_NEAR(d, c.pulls_in ? 1.5f : 4.0f, 1e-3);
  }
}

// The closest distance keeps the camera off the player's head, but never puts it into a wall.
TEST_F(FixFixture, ObstacleNearerThanTheClosestDistanceHoldsTheCameraAtIt) {
  w.load(Wall("Wall", 0.3f));
  w.run_for(1);
  EXPECT_TRUE(fix->protecting());
  EXPECT_NEAR(dist(), 0.3f, 1e-3);
  EXPECT_LT(dist(), fix->closestDistance);
}

// Easing in would leave the camera inside a wall that comes behind it for a few frames.
TEST_F(FixFixture, AWallComingBehindTheCameraHoldsItInFrontInTheSameFrame) {
  w.run_for(1);
  ASSERT_FLOAT_EQ(dist(), 4);
  w.load(Wall("Wall", 1.5f));
  w.step();
  EXPECT_NEAR(dist(), 1.5f, 1e-3);
}

TEST_F(FixFixture, ShrinkingTheWantedDistanceLowersTheClampAtOnce) {
  w.run_for(1);
  ASSERT_FLOAT_EQ(dist(), 4);
  fix->m_OriginalDist = 2.5f;
  w.step();
  EXPECT_FLOAT_EQ(dist(), 2.5f);
  fix->m_OriginalDist = 1;
  w.step();
  EXPECT_FLOAT_EQ(dist(), 1);
}

TEST_F(FixFixture, LayersOutsideTheMaskAreNotObstacles) {
  w.load(Wall("Wall", 1.5f, R"(, "layer": "Prop")"));
  w.run_for(1);
  EXPECT_FALSE(fix->protecting());
  EXPECT_FLOAT_EQ(dist(), 4);
}

TEST_F(FixFixture, PivotInsideAWallProbesWithAThinRayFromFurtherForward) {
  using Ray = PlayerCameraFix::Ray;
  w.step();
  EXPECT_NEAR(field<Ray>(*fix, "m_Ray").origin.z, fix->sphereCastRadius, 1e-5);
  // A slab the pivot sits in (a ray from inside it does not see it) and a wall behind it.
  w.load(R"({"objects": [{"name": "Slab", "components": [
    {"type": "BoxCollider", "size": [6, 6, 0.6]}]}]})");
  w.load(Wall("Wall", 2.5f));
  w.run_for(1);
  const Ray ray = field<Ray>(*fix, "m_Ray");
  EXPECT_NEAR(ray.origin.z, 2 * fix->sphereCastRadius, 1e-5);
  EXPECT_NEAR(ray.direction.z, -1, 1e-5);
  EXPECT_TRUE(fix->protecting());
  EXPECT_NEAR(dist(), 2.5f, 1e-3);
}

// The thin ray reaches as far back as the camera may go: a wall just short of the wanted
// distance still holds the camera in front of it.
TEST_F(FixFixture, PivotInsideAWallStillSeesAWallJustShortOfTheWantedDistance) {
  w.load(R"({"objects": [{"name": "Slab", "components": [
    {"type": "BoxCollider", "size": [6, 6, 0.6]}]}]})");
  w.load(Wall("Wall", 3.9f));
  w.run_for(1);
  EXPECT_TRUE(fix->protecting());
  EXPECT_NEAR(dist(), 3.9f, 1e-3);
}

TEST_F(FixFixture, EasesBackOutOverAboutTheReturnTime) {
  w.load(Wall("Wall", 1.5f));
  w.run_for(1);
  ASSERT_NEAR(dist(), 1.5f, 1e-3);
  w->find("Wall")->set_active(false);
  const float gap = 4 - 1.5f;
  w.run_for(fix->returnTime);
  EXPECT_FALSE(fix->protecting());
  // A critically damped spring covers a little more than half the way in its smooth time.
  EXPECT_GT(dist(), 1.5f + 0.4f * gap);
  EXPECT_LT(dist(), 1.5f + 0.8f * gap);
  w.run_for(3 * fix->returnTime);
  EXPECT_NEAR(dist(), 4, 0.02f * gap);
}

}  // namespace
}  // namespace game

// Guard vision: the view cone, the three sight lines and the takedown zone behind the guard.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/guards/guard_world.h"

namespace game::test {
namespace {

// A guard at the origin facing +Z with its eyes 1.65 up; radius 10, the given cone half-angle
// (radians), and a takedown zone of 1.5 m and 0.8 rad behind it. Walls only on "Default" block.
std::string watcher(float angle, const std::string& more = "") {
  // Further scene objects, such as walls, follow the guard as JSON text. The comma is added only
  // when there are some, since a trailing one would break the objects array.
  return R"({"name": "Guard", "components": [{"type": "EnemyFOV", "enemy": "/Player",
     "obstraclesLayer": ["Default"], "radius": 10, "angle": )" +
         num(angle) + R"(, "stealthRadius": 1.5, "stealthAngle": 0.8, "head": "Guard/Eye"}],
     "children": [{"name": "Eye", "position": [0, 1.65, 0]}]})" +
         (more.empty() ? "" : ",") + more;
}

struct ConeCase {
  const char* what;
  float angle;
  fr::Vec3 player;
  bool looking;
};

TEST(EnemyFOV, TheViewConeReachesItsRadiusInThreeDimensionsAndItsAngleFromAbove) {
  // {0, 6, 8} is exactly 10 away, as 36 + 64 = 100. {6, 0, 8} lies atan(6 / 8) = 36.9 degrees
  // aside, between 0.6 rad (34.4 degrees) and 0.7 rad (40.1 degrees). A player straight above or
  // below has no direction once height is dropped; the results treat that as a right angle, seen
  // at pi / 2 but not at 1.5.
  const ConeCase cases[] = {
      {"straight ahead at exactly the radius", 0.3f, {0, 0, 10}, true},
      {"a hair beyond the radius", 0.3f, {0, 0, 10.001f}, false},
      {"exactly the radius with height in it", 0.3f, {0, 6, 8}, true},
      {"height pushes it a hair beyond the radius", 0.3f, {0, 6, 8.001f}, false},
      {"36.9 degrees aside inside a 40 degree cone", 0.7f, {6, 0, 8}, true},
      {"36.9 degrees aside outside a 34 degree cone", 0.6f, {6, 0, 8}, false},
      {"steeply above but ahead: the angle ignores height", 0.3f, {0, 9, 4}, true},
      {"straight above with a right-angle cone", fr::kPi / 2, {0, 5, 0}, true},
      {"straight above with a narrower cone", 1.5f, {0, 5, 0}, false},
      {"straight below with a right-angle cone", fr::kPi / 2, {0, -5, 0}, true},
      {"behind the guard", 0.7f, {0, 0, -3}, false},
  };
  for (const ConeCase& c : cases) {
    GuardWorld g(watcher(c.angle), c.player);
    g.step();
    EXPECT_EQ(g.on<EnemyFOV>("Guard")->looking, c.looking) << c.what;
  }
}

TEST(EnemyFOV, SeesTheWholeBodyBehindItWithoutLooking) {
  GuardWorld g(watcher(0.7f), {0, 0, -1});
  g.step();
  const EnemyFOV* fov = g.on<EnemyFOV>("Guard");
  EXPECT_FALSE(fov->looking);
  // The sight lines are counted apart from the cone: nothing stands between the eyes and the three
  // body points, so all of them count although the player is behind.
  EXPECT_EQ(fov->seenLevel, 3);
  EXPECT_TRUE(fov->canstealth);
}

// The wall is the JSON of one more scene object, or empty for none; seen is the number of body
// points left visible.
struct SightCase {
  const char* what;
  std::string wall;
  int seen;
};

TEST(EnemyFOV, OnlyWallsOnItsObstacleLayersBlockTheSightLines) {
  auto box = [](const std::string& layer, fr::Vec3 lo, fr::Vec3 hi) {
    return R"({"name": "Wall", "layer": ")" + layer + R"(", "position": )" + vec((lo + hi) * 0.5f) +
           R"(, "scale": )" + vec(hi - lo) + R"(, "components": [{"type": "BoxCollider"}]})";
  };
  const SightCase cases[] = {
      {"open ground", "", 3},
      {"a wall on an obstacle layer", box("Default", {-2, 0, 2}, {2, 3, 3}), 0},
      {"the same wall on another layer", box("Prop", {-2, 0, 2}, {2, 3, 3}), 3},
      {"a low wall in front of the feet", box("Default", {-2, 0, 4.3f}, {2, 0.6f, 4.7f}), 2},
      // Sight lines start at the eyes: a knee-high wall just in front of the guard's feet
      // blocks nothing.
      {"a knee-high wall below the eyes", box("Default", {-2, 0, 0.5f}, {2, 0.5f, 0.8f}), 3},
      // and end at the body points: a wall just behind the player blocks nothing either.
      {"a wall just behind the player", box("Default", {-2, 0, 5.05f}, {2, 3, 6}), 3},
  };
  for (const SightCase& c : cases) {
    GuardWorld g(watcher(0.7f, c.wall), {0, 0, 5});
    g.step();
    const EnemyFOV* fov = g.on<EnemyFOV>("Guard");
    EXPECT_TRUE(fov->looking) << c.what;
    EXPECT_EQ(fov->seenLevel, c.seen) << c.what;
  }
}

TEST(EnemyFOV, TheTakedownZoneLiesCloseBehindTheGuard) {
  // The two slanted positions are both 1.5 m away, so the angle alone tells them apart; 0.8 rad is
  // 45.8 degrees.
  const std::pair<fr::Vec3, bool> cases[] = {
      {{0, 0, -1.5f}, true},      // exactly at its reach
      {{0, 0, -1.51f}, false},    // a little beyond
      {{0.9f, 0, -1.2f}, true},   // 36.9 degrees off the back, inside 0.8 rad
      {{1.2f, 0, -0.9f}, false},  // 53.1 degrees off the back
      {{0, 0, 1}, false},         // in front
  };
  for (const auto& [at, zone] : cases) {
    GuardWorld g(watcher(0.7f), at);
    g.step();
    EXPECT_EQ(g.on<EnemyFOV>("Guard")->canstealth, zone) << at.x << ", " << at.z;
  }
}

TEST(EnemyFOV, WithoutThePlayerSetTheResultsKeepTheirValues) {
  GuardWorld g(R"({"name": "Guard", "components": [{"type": "EnemyFOV", "radius": 10,
      "angle": 1, "seenLevel": 2, "looking": true}]})",
               {0, 0, -3});
  // The player stands behind the guard, where a working cone would clear looking; that it stays
  // true shows the update left the fields alone.
  g.step(3);
  const EnemyFOV* fov = g.on<EnemyFOV>("Guard");
  EXPECT_TRUE(fov->looking);
  EXPECT_EQ(fov->seenLevel, 2);
}

}  // namespace
}  // namespace game::test

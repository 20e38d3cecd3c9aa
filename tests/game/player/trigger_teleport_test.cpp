// The catch under a level: a player inside the volume is put back on its point every physics
// step; nothing else is moved.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/player/player_world.h"

namespace game {
namespace {

using test::level_box;
using test::PlayerWorld;

struct TeleportCase {
  const char* what;
  const char* point;  // "" for none
  fr::Vec3 pointAt;   // where the point object stands
};

// A floor beside a pit; the catch volume lies 8 to 12 m down in the pit, with a crate above it.
std::string Level(const TeleportCase& c) {
  const std::string point = *c.point ? std::string(R"(, "teleportPoint": ")") + c.point + "\"" : "";
  return level_box("Floor", {-5, -1, -5}, {5, 0, 5}, "Ground") + "," +
         R"({"name": "Spot", "position": )" + fr::test::json_vec3(c.pointAt) + R"(},)" +
         R"({"name": "Catch", "layer": "Ignore Raycast", "position": [20, -10, 0], "components": [)"
         R"({"type": "BoxCollider", "isTrigger": true, "size": [10, 4, 10]},)"
         R"({"type": "TriggerTeleport")" +
         point + R"(}]},)" +
         R"({"name": "Crate", "position": [22, -5, 0], "components": [{"type": "Rigidbody"},)"
         R"( {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]})";
}

TEST(TriggerTeleport, APlayerInTheVolumeIsPutOnThePointAndNothingElseIsMoved) {
  const TeleportCase cases[] = {
      {"a point on the floor", "Spot", {1, 0.5f, 2}},
      {"a point inside the volume holds the player there", "Spot", {21, -11, 1}},
      {"no point", "", {1, 0.5f, 2}},
  };
  const fr::Vec3 inside{19, -10.5f, -1};
  for (const TeleportCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerWorld p(Level(c), inside, "");
    p.pc->controlable = false;  // hangs where it is put
    p.player->transform().set_euler_angles({0, 70, 0});
    fr::GameObject* crate = p.w->find("Crate");
    for (int i = 0; i < 3; ++i) {
      p.player->transform().set_position(inside);
      p.step(4);
      EXPECT_EQ(p.position(), *c.point ? c.pointAt : inside) << "every step, round " << i;
      EXPECT_NEAR(p.player->transform().euler_angles().y, 70, 1e-3f) << "the rotation stays";
    }
    p.step(120);
    EXPECT_LT(crate->transform().position().y, -12) << "only the player is caught";
  }
}

}  // namespace
}  // namespace game

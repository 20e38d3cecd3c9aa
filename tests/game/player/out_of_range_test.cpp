// The level's bounds: every OutOfRange holds the player in its rectangle every frame, keeps a
// player inside its volume from rising more than 1 above the ground, and shows its warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_io/load_error.h"
#include "game/player/out_of_range.h"
#include "platform/render.h"
#include "tests/game/player/player_world.h"

namespace game {
namespace {

using test::level_box;
using test::PlayerWorld;

using fr::test::kDt;

// An OutOfRange without a volume of its own, with the given rectangle (empty: the defaults).
std::string Bounds(const std::string& name, const std::string& ranges) {
  // The raw string stops inside the component object, so ranges goes in as further members of it
  // and must come without a leading comma; the closing text then ends component, list and object.
  // Empty ranges add nothing, which leaves the component at its defaults.
  return R"({"name": ")" + name + R"(", "components": [{"type": "OutOfRange")" +
         (ranges.empty() ? "" : ", " + ranges) + "}]}";
}

struct RectCase {
  const char* what;
  std::string level;
  fr::Vec3 start, held;
};

TEST(OutOfRange, EveryInstanceHoldsThePlayerInItsRectangleEveryFrame) {
  const std::string narrowX = Bounds("NarrowX", R"("xClamp": [-5, 5], "yClamp": [-100, 100])");
  const std::string narrowZ = Bounds("NarrowZ", R"("xClamp": [-100, 100], "yClamp": [-5, 5])");
  // In the first case NarrowX alone would give (5, 0, -30) and NarrowZ alone (20, 0, -5); only
  // both together give (5, 0, -5), whichever runs first. The default case expects both ranges to
  // hold the player at 0.
  const RectCase cases[] = {
      {"two instances, each holding one axis", narrowX + "," + narrowZ, {20, 0, -30}, {5, 0, -5}},
      {"the default ranges", Bounds("Default", ""), {3, 0, -2}, {0, 0, 0}},
      {"inside the rectangle", narrowX, {1, 0, 2}, {1, 0, 2}},
      {"a long narrow rectangle: x by xClamp, z by yClamp",
       Bounds("Long", R"("xClamp": [-2, 2], "yClamp": [10, 40])"),
       {-6, 0, 50},
       {-2, 0, 40}},
  };
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerWorld p(c.level, c.start, "");
    p.pc->controlable = false;  // nothing but the bounds moves the player
    // Each round puts the player back at the start, so a clamp applied only once after loading
    // would fail in the second round. The further ten steps check that the held position is
    // stable.
    for (int round = 0; round < 3; ++round) {
      p.player->transform().set_position(c.start);
      p.step();
      EXPECT_LT(fr::distance(p.position(), c.held), 1e-5f) << "round " << round;
      p.step(10);
      EXPECT_LT(fr::distance(p.position(), c.held), 1e-5f) << "round " << round;
    }
  }
}

// floorTop counts only when floor is true; inside picks whether the player is moved into the
// volume or stays beside it.
struct HeightCase {
  const char* what;
  bool floor;
  float floorTop;
  float startY, heldY;
  bool inside = true;
};

TEST(OutOfRange, InsideItsVolumeThePlayerStaysWithin1AboveTheGroundAndNeverBelow0) {
  // The expected height is the start capped at ground plus 1, then raised to at least 0. With
  // ground at -3 the cap is -2, yet 0 is expected, so the lower limit wins. Without ground, 2
  // stays 2.
  const HeightCase cases[] = {
      {"high above the ground", true, 0, 3, 1},
      {"less than 1 above it", true, 0, 0.6f, 0.6f},
      {"below 0 over low ground", true, -0.5f, -0.3f, 0},
      {"ground more than 1 below 0", true, -3, -1, 0},
      {"nothing below", false, 0, 2, 2},
      {"outside the volume", true, 0, 3, 3, false},
  };
  for (const HeightCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The volume reaches 1 to each side of its centre and 10 up and down, so every start height
    // lies within it. The rectangle of 50 each way is wide enough never to affect x or z here.
    std::string level = R"({"name": "Edge", "layer": "Ignore Raycast", "components": [)"
                        R"({"type": "BoxCollider", "isTrigger": true, "size": [2, 20, 2]},)"
                        R"({"type": "OutOfRange", "xClamp": [-50, 50], "yClamp": [-50, 50]}]})";
    if (c.floor) {
      level += "," + level_box("Floor", {-10, c.floorTop - 1, -10}, {10, c.floorTop, 10}, "Ground");
    }
    // The height probe first looks at the ground beside the volume, as a player walking in does.
    const fr::Vec3 beside{4, c.startY, 0};
    PlayerWorld p(level, beside, "");
    p.pc->controlable = false;
    p.step(3);
    // x = 3 is 2 beyond the volume's side but still over the floor, so only being outside can
    // explain an unchanged height.
    const fr::Vec3 at{c.inside ? 0.0f : 3.0f, c.startY, 0};
    p.player->transform().set_position(at);
    p.step(4);
    EXPECT_NEAR(p.position().y, c.heldY, 1e-4f);
    EXPECT_FLOAT_EQ(p.position().x, at.x) << "x and z stay";
  }
}

TEST(OutOfRange, TheDroneShowsTheWarningButOnlyThePlayerIsHeld) {
  const std::string level =
      R"({"name": "Edge", "layer": "Ignore Raycast", "position": [20, 0, 0], "components": [)"
      R"({"type": "BoxCollider", "isTrigger": true, "size": [10, 10, 10]},)"
      R"({"type": "OutOfRange", "xClamp": [-10, 10], "yClamp": [-10, 10]}]},)"
      R"({"name": "Drone", "tag": "Drone", "position": [20, 4, 0], "components": [)"
      R"({"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.3}]},)" +
      level_box("Floor", {-30, -1, -30}, {30, 0, 30}, "Ground");
  // The player starts at the origin, outside the volume that spans x from 15 to 25, so the drone
  // alone can raise the warning. Were the drone held like a player, it would end at x = 10 and y =
  // 1.
  PlayerWorld p(level, {0, 0, 0}, "");
  auto* edge = p.w->find("Edge")->get_component<OutOfRange>();
  fr::GameObject* drone = p.w->find("Drone");
  p.step(5);
  EXPECT_TRUE(edge->triggered);
  EXPECT_GT(fr::test::field<float>(*edge, "fade"), 0);
  EXPECT_EQ(drone->transform().position(), fr::Vec3(20, 4, 0)) << "neither held in x nor in height";

  // The volume's top is at y = 5, so 40 is clear of it and the warning has to be withdrawn.
  drone->transform().set_position({20, 40, 0});
  p.step(5);
  EXPECT_FALSE(edge->triggered);
}

TEST(OutOfRange, TheWarningFadesToItsAlphaAndScrollsOnlyWhileVisible) {
  PlayerWorld p(
      Bounds("Edge", R"("xClamp": [-50, 50], "yClamp": [-50, 50], "animate": [0.6, -0.6])"),
      {0, 0, 0}, "");
  auto* edge = p.w->find("Edge")->get_component<OutOfRange>();
  fr::Material mat("unlit");
  mat.set_color({1, 0.8f, 0.2f, 0.3f});
  edge->mat = &mat;
  // A reference, so it shows the component's current value after every step; last keeps the
  // previous frame's value for comparison.
  const float& fade = fr::test::field<float>(*edge, "fade");

  // This instance has no volume, so the test sets the flag by hand.
  edge->triggered = true;
  float last = 0;
  for (int i = 0; i < 600; ++i) {
    p.step();
    if (i == 0) {
      EXPECT_FLOAT_EQ(fade, edge->alpha * 2 * kDt) << "in at twice the frame time";
    }
    // The fade must approach alpha from below, neither dipping nor overshooting.
    ASSERT_GE(fade, last) << "frame " << i;
    ASSERT_LE(fade, edge->alpha) << "frame " << i;
    last = fade;
  }
  EXPECT_NEAR(fade, 0.5f, 1e-4f);
  EXPECT_EQ(mat.color(), (fr::Color{1, 0.8f, 0.2f, fade})) << "only the alpha follows the fade";

  struct Wrap {
    fr::Vec2 before, after;
  };
  const float d = 0.6f * kDt;
  // The wrap test comes before the frame's movement and resets to 0 instead of subtracting 1: 1.01
  // becomes 0 + d, not 0.01 + d, and 1.5 moving down becomes -d.
  const Wrap wraps[] = {
      {{1, 0.5f}, {1 + d, 0.5f - d}},  // at 1 it keeps growing
      {{1.01f, -3}, {d, -3 - d}},      // above 1 it restarts; below 0 it never wraps
      {{0.2f, 1.5f}, {0.2f + d, -d}},  // each component on its own
  };
  // The warning is still triggered and fully faded in, so each single step scrolls the texture.
  for (const Wrap& w : wraps) {
    mat.set_main_texture_offset(w.before);
    p.step();
    EXPECT_NEAR(mat.main_texture_offset().x, w.after.x, 1e-6f);
    EXPECT_NEAR(mat.main_texture_offset().y, w.after.y, 1e-6f);
  }

  edge->triggered = false;
  int scrolled = 0, still = 0;
  for (int i = 0; i < 240; ++i) {
    const fr::Vec2 before = mat.main_texture_offset();
    p.step();
    // The fade had settled before the wrap steps, so last is still its value here: 0.5 drops to
    // 0.475 at 60 frames a second.
    if (i == 0) {
      EXPECT_FLOAT_EQ(fade, last * (1 - 3 * kDt)) << "out at three times the frame time";
    }
    ASSERT_LE(fade, last) << "frame " << i;
    last = fade;
    EXPECT_FLOAT_EQ(mat.color().a, fade);
    // Scrolling is expected to stop once the fade is down to 0.015. From 0.5, losing a twentieth
    // each frame, that takes about 69 of the 240 frames.
    if (fade > 0.015f) {
      ++scrolled;
      EXPECT_NE(mat.main_texture_offset(), before) << "frame " << i;
    } else {
      ++still;
      EXPECT_EQ(mat.main_texture_offset(), before) << "frame " << i;
    }
  }
  // Both counts must be above zero, or one branch of the loop would have checked nothing.
  EXPECT_GT(scrolled, 0);
  EXPECT_GT(still, 0);
}

TEST(OutOfRange, AnInvertedRangeIsRefusedWhenTheSceneLoads) {
  struct Case {
    const char* field;
    const char* value;
    bool refused;
  };
  // Equal ends are a valid range that pins the axis to one value; only a lower end above the upper
  // one is refused.
  const Case cases[] = {
      {"xClamp", "[5, 3]", true}, {"yClamp", "[2, -2]", true}, {"xClamp", "[2, 2]", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    fr::test::TestWorld w;
    // The scene names OutOfRange, so the game types have to be registered before the load.
    test::register_types();
    const std::string scene =
        R"({"objects": [{"name": "Bounds", "components": [{"type": "OutOfRange", ")" +
        std::string(c.field) + R"(": )" + c.value + "}]}]}";
    if (!c.refused) {
      EXPECT_NO_THROW(w.load(scene, "bounds.json"));
      continue;
    }
    // Caught by hand because the message is checked too: it has to lead to the file, the object,
    // the component and the field.
    try {
      w.load(scene, "bounds.json");
      ADD_FAILURE() << "loaded";
    } catch (const fr::LoadError& e) {
      const std::string what = e.what();
      for (const char* part : {"bounds.json", "Bounds", "OutOfRange", c.field})
        EXPECT_NE(what.find(part), std::string::npos) << what << " names " << part;
    }
    // The accepted case has already left through continue, so this looks at the world after a
    // refused load.
    EXPECT_EQ(w->find("Bounds"), nullptr) << "nothing of a refused scene stays";
  }
}

}  // namespace
}  // namespace game

// Props held by a figure's bone: attached once the figure has built its bones, whichever of the
// two wakes first, and carried by the bone from then on.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene_io/load_error.h"
#include "platform/animation.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

// The can is listed before the figure, so it wakes before the figure has bones; the phone after.
const char* kScene = R"({"objects": [
  {"name": "Can", "components": [{"type": "BoneAttachment", "figure": "Figure",
    "bone": "RightHand", "position": [0, -0.1, 0.05], "rotation": [90, 0, 0]}]},
  {"name": "Figure", "position": [2, 0, 0], "components": [{"type": "Mannequin"}]},
  {"name": "Desk", "children": [
    {"name": "Phone", "components": [{"type": "BoneAttachment", "figure": "Figure",
      "bone": "LeftHand"}]}]}
]})";

TEST(BoneAttachment, HoldsItsObjectOnTheBoneWhicheverWakesFirst) {
  test::TestWorld w;
  w.load(kScene);
  Mannequin& figure = *w->find("Figure")->get_component<Mannequin>();
  struct Held {
    const char* object;
    const char* bone;
    Vec3 position;
    Quat rotation;
  };
  const Held cases[] = {
      {"Can", "RightHand", {0, -0.1f, 0.05f}, euler(90, 0, 0)},
      {"Phone", "LeftHand", {0, 0, 0}, kIdentity},
  };
  for (const Held& h : cases) {
    SCOPED_TRACE(h.object);
    GameObject& prop = *w->find(h.object);
    ASSERT_TRUE(prop.get_component<BoneAttachment>()->attached());
    EXPECT_EQ(prop.transform().parent(), figure.bone(h.bone));
    EXPECT_NEAR(distance(prop.transform().local_position(), h.position), 0, 1e-5f);
    EXPECT_NEAR(angle(prop.transform().local_rotation(), h.rotation), 0, 1e-3f);
  }

  // Raising the right arm carries the can up with the hand.
  Transform& can = w->find("Can")->transform();
  float low = can.position().y;
  figure.bone("RightUpperArm")->set_local_rotation(euler(180, 0, 0));
  w.step();
  EXPECT_GT(can.position().y, low + 1.0f);
  Transform& hand = *figure.bone("RightHand");
  EXPECT_NEAR(distance(can.position(), hand.transform_point({0, -0.1f, 0.05f})), 0, 1e-4f);
}

TEST(BoneAttachment, ABadBoneOrNoFigureIsALoadErrorNamingTheObject) {
  struct Bad {
    const char* component;
    const char* message;
  };
  const Bad cases[] = {
      {R"({"type": "BoneAttachment", "figure": "Figure", "bone": "RightPaw"})",
       "bad.json: Can: BoneAttachment: bone: \"RightPaw\" is not a bone of the figure"},
      {R"({"type": "BoneAttachment", "bone": "RightHand"})",
       "bad.json: Can: BoneAttachment: figure: not set"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.message);
    test::TestWorld w;
    std::string scene = std::string(R"({"objects": [{"name": "Can", "components": [)") +
                        b.component +
                        R"(]}, {"name": "Figure", "components": [{"type": "Mannequin"}]}]})";
    try {
      w.load(scene, "bad.json");
      ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace fr

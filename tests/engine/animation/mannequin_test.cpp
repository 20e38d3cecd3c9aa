// The mannequin: its bone hierarchy and parts, and how clips, drives, cross-fades, layers and
// masks pose it.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/install.h"
#include "platform/render.h"
#include "tests/engine/animation/animation_world.h"

namespace fr {
namespace {

using test::kStep;

class MannequinTest : public ::testing::Test {
 protected:
  // A figure with an animator on the same object, built when the object wakes.
  Animator& figure(const std::string& controller_json, float height = 1.8f) {
    w->begin_loading();  // fields first, then the figure wakes and builds
    GameObject& o = w->create_object("figure");
    Mannequin& m = o.add_component<Mannequin>();
    m.height = height;
    Animator& a = o.add_component<Animator>();
    a.set_controller(&w.controller(controller_json, "figure" + std::to_string(count++) + ".json"));
    w->activate_new_objects();
    return a;
  }
  Transform& bone(Animator& a, const char* name) {
    Transform* t = a.object().get_component<Mannequin>()->bone(name);
    EXPECT_NE(t, nullptr) << name;
    return *t;
  }
  test::AnimationWorld w;
  int count = 0;
};

const char* kStill = R"({"layers": [{"default": "S", "states": [{"name": "S"}]}]})";

TEST_F(MannequinTest, BuildsAHumanoidHierarchyOfItsHeight) {
  struct Parent {
    const char* bone;
    const char* parent;
  };
  const Parent chain[] = {
      {"Hips", "figure"},
      {"Spine", "Hips"},
      {"Chest", "Spine"},
      {"Neck", "Chest"},
      {"Head", "Neck"},
      {"LeftShoulder", "Chest"},
      {"LeftUpperArm", "LeftShoulder"},
      {"LeftLowerArm", "LeftUpperArm"},
      {"LeftHand", "LeftLowerArm"},
      {"RightShoulder", "Chest"},
      {"RightHand", "RightLowerArm"},
      {"LeftUpperLeg", "Hips"},
      {"LeftLowerLeg", "LeftUpperLeg"},
      {"LeftFoot", "LeftLowerLeg"},
      {"RightUpperLeg", "Hips"},
      {"RightFoot", "RightLowerLeg"},
  };
  for (float height : {1.8f, 0.9f}) {
    SCOPED_TRACE(height);
    Animator& a = figure(kStill, height);
    Mannequin& m = *a.object().get_component<Mannequin>();
    ASSERT_TRUE(m.built());
    EXPECT_EQ(Mannequin::bone_names().size(), 19u);
    for (const Parent& p : chain) {
      EXPECT_EQ(bone(a, p.bone).parent()->object().name(), p.parent) << p.bone;
    }
    EXPECT_LT(bone(a, "LeftHand").position().x, 0);  // left is -X when facing +Z
    EXPECT_GT(bone(a, "RightHand").position().x, 0);
    EXPECT_NEAR(bone(a, "LeftFoot").position().y, 0.07f * height / 1.8f, 0.01f);
    EXPECT_NEAR(bone(a, "Head").position().y, 1.6f * height / 1.8f, 0.05f);
    w->destroy(a.object());
    w.step();
  }
}

TEST_F(MannequinTest, EveryPartDrawsWithTheFiguresSharedMaterial) {
  register_render_types();
  ASSERT_NE(types().find("MeshRenderer"), nullptr);
  Material material("standard");
  w->begin_loading();
  GameObject& o = w->create_object("figure");
  o.add_component<Mannequin>().material = &material;
  w->activate_new_objects();
  std::vector<MeshRenderer*> parts;
  o.get_components_in_children(parts);
  ASSERT_EQ(parts.size(), Mannequin::bone_names().size());
  for (MeshRenderer* r : parts) {
    EXPECT_EQ(r->shared_material(), &material) << r->object().name();
    EXPECT_NE(r->object().name().find("_Mesh"), std::string::npos);
  }
  // The parts are children of the bones: they move with them without scaling them.
  Transform& hips = *o.get_component<Mannequin>()->bone("Hips");
  EXPECT_EQ(hips.local_scale(), Vec3(1));
}

// A ball of a centimetre around every joint lies inside both parts the joint links. The parts
// are rigid in their bones' frames and the ball turns with either of them, so a figure closed at
// its joints here stays closed in every pose a clip can give it.
TEST_F(MannequinTest, EveryJointIsCoveredByBothPartsItLinks) {
  register_render_types();
  Material material("standard");
  w->begin_loading();
  GameObject& o = w->create_object("figure");
  o.add_component<Mannequin>().material = &material;
  w->activate_new_objects();
  const Mannequin& m = *o.get_component<Mannequin>();
  // Inside the unit mesh: a box of side 1, a capsule of diameter 1 and height 2.
  auto inside = [](const std::string& mesh, Vec3 p) {
    if (mesh == "box") return glm::all(glm::lessThanEqual(glm::abs(p), Vec3(0.5f + 1e-4f)));
    const float y = std::max(std::abs(p.y) - 0.5f, 0.0f);
    return p.x * p.x + y * y + p.z * p.z <= 0.25f + 1e-4f;
  };
  constexpr float kBall = 0.01f;
  int joints = 0;
  for (const std::string& name : Mannequin::bone_names()) {
    Transform& joint = *m.bone(name);
    Transform& parent = *joint.parent();
    if (!parent.find(parent.object().name() + "_Mesh")) continue;  // the figure's own object
    ++joints;
    for (Transform* bone : {&joint, &parent}) {
      const Transform& part = *bone->find(bone->object().name() + "_Mesh");
      const std::string mesh = part.object().get_component<MeshRenderer>()->mesh();
      if (mesh == "sphere") continue;  // the head sits over the neck's capsule
      const Mat4 to_part = glm::inverse(part.local_to_world());
      for (int i = 0; i < 27; ++i) {
        const Vec3 dir(i % 3 - 1, i / 3 % 3 - 1, i / 9 - 1);
        const Vec3 at = joint.position() + (i == 13 ? Vec3(0) : glm::normalize(dir) * kBall);
        EXPECT_TRUE(inside(mesh, Vec3(to_part * Vec4(at, 1))))
            << name << " sticks out of " << part.object().name() << " towards " << dir.x << " "
            << dir.y << " " << dir.z;
      }
    }
  }
  EXPECT_EQ(joints, static_cast<int>(Mannequin::bone_names().size()) - 1);
}

TEST_F(MannequinTest, ADriveSwingsAnArmForward) {
  Animator& a = figure(R"({
    "parameters": [{"name": "raise", "type": "float"}],
    "layers": [{"default": "S", "states": [{"name": "S", "loop": true,
      "drive": [{"bone": "LeftUpperArm", "parameter": "raise", "rotation": [-90, 0, 0]}]}]}]
  })");
  w.step();
  float shoulder = bone(a, "LeftUpperArm").position().y;
  EXPECT_LT(bone(a, "LeftHand").position().y, shoulder - 0.4f);
  a.set_float("raise", 1);
  w.step();
  Vec3 hand = bone(a, "LeftHand").position();
  EXPECT_NEAR(hand.y, shoulder, 0.01f);  // held out level
  EXPECT_GT(hand.z, 0.4f);               // in front
}

// The guard's lying pose turns the hips -90 about x and lowers them 0.84 m.
const char* kLie = R"({
  "parameters": [{"name": "raise", "type": "float"}],
  "layers": [
    {"default": "Stand", "states": [
      {"name": "Stand", "loop": true, "clip": {"cycle": "idle"}},
      {"name": "Lie", "loop": true, "clip": "anim/clips/guard_lying.json"}
    ]},
    {"default": "Null", "mask": ["LeftUpperArm"], "states": [
      {"name": "Null"},
      {"name": "Cheer", "length": 2, "clip": "anim/clips/cheer.json"}
    ]}
  ]
})";

TEST_F(MannequinTest, ClipsPoseBonesAndCrossFadesBlendThem) {
  Animator& a = figure(kLie);
  Transform& hips = bone(a, "Hips");
  Vec3 rest = hips.local_position();
  w.step();
  EXPECT_NEAR(angle(hips.local_rotation(), kIdentity), 0, 1e-3f);  // idle leaves the hips

  a.cross_fade_in_fixed_time("Lie", 1);
  w.step(4, kStep);  // halfway
  EXPECT_NEAR(angle(hips.local_rotation(), kIdentity), 45, 0.5f);
  EXPECT_NEAR(hips.local_position().y, rest.y - 0.42f, 1e-3f);
  w.step(4, kStep);
  EXPECT_NEAR(angle(hips.local_rotation(), euler(-90, 0, 0)), 0, 1e-3f);
  EXPECT_NEAR(hips.local_position().y, rest.y - 0.84f, 1e-3f);
  EXPECT_LT(bone(a, "Head").position().y, 0.4f);  // lying on the ground
}

TEST_F(MannequinTest, ALayerMaskLimitsALayerToItsBones) {
  Animator& a = figure(kLie);
  Transform& left = bone(a, "LeftUpperArm");
  Transform& right = bone(a, "RightUpperArm");
  w.step();
  Quat right_before = right.local_rotation();
  a.play("Cheer", 1, 0.5f);  // arms up
  w.step();
  EXPECT_GT(angle(left.local_rotation(), kIdentity), 120);
  EXPECT_NEAR(angle(right.local_rotation(), right_before), 0, 2);  // still the idle's
  EXPECT_GT(bone(a, "LeftHand").position().y, 1.8f);  // below the arm, the hand goes up too
}

// A bone destroyed while its figure plays is let go: the fade that moves every bone goes on
// without writing to it (under the address sanitizer a write would be a use after free).
TEST_F(MannequinTest, ABoneDestroyedWhilePlayingIsLetGo) {
  Animator& a = figure(kLie);
  Transform& hips = bone(a, "Hips");
  w.step();
  w->destroy(bone(a, "LeftUpperArm").object());
  w.step();
  EXPECT_EQ(a.object().get_component<Mannequin>()->bone("LeftHand"), nullptr);
  a.cross_fade_in_fixed_time("Lie", 1);
  a.play("Cheer", 1, 0.5f);  // the arm's own layer
  w.step(8, kStep);
  EXPECT_NEAR(angle(hips.local_rotation(), euler(-90, 0, 0)), 0, 1e-3f);
}

TEST_F(MannequinTest, BonesNoClipNamesAreLeftAlone) {
  Animator& a = figure(kLie);
  Transform& foot = bone(a, "LeftFoot");
  foot.set_local_rotation(euler(0, 30, 0));
  a.play("Lie");
  w.step(4, kStep);
  EXPECT_NEAR(angle(foot.local_rotation(), euler(0, 30, 0)), 0, 1e-3f);
}

}  // namespace
}  // namespace fr

// The level-preparation tools: duplicate main textures among material slots, the distinct shared
// materials of a set of objects, the component record, and that listing leaves the scene as it was.
#include <gtest/gtest.h>

#include <memory>

#include "game/tools/clear_dup_mat.h"
#include "game/tools/clear_duplicate_materials.h"
#include "game/tools/copy_components.h"
#include "platform/render.h"
#include "platform/world.h"
#include "tests/support/test_world.h"

namespace game::tools_test {
namespace {

// Builds small scenes of renderers under one root and runs the tools on them through frames and
// key presses. The fixture owns the materials and textures, while renderers and result lists refer
// to them by plain pointer. A test makes its renderers first, then the tool, and steps once, which
// fills MInfo; Space then lists the slots and E pairs those that share a main texture. The list of
// distinct materials also answers to Space.
struct Tools : ::testing::Test {
  fr::test::TestWorld w;
  std::vector<std::unique_ptr<fr::Material>> materials;
  std::vector<std::shared_ptr<fr::Texture>> textures;
  fr::GameObject* root = nullptr;

  void SetUp() override { root = &w->create_object("Root"); }

  fr::Texture* texture() {
    textures.push_back(std::make_shared<fr::Texture>());
    return textures.back().get();
  }
  fr::Material* material(fr::Texture* main_texture) {
    materials.push_back(std::make_unique<fr::Material>());
    materials.back()->set_main_texture(main_texture);
    return materials.back().get();
  }
  // The order of slots gives the slot indices that the tests check, and the same material may
  // stand in several. The object hangs under root, where the duplicate tool looks for it.
  fr::MeshRenderer& renderer(const std::string& name, std::vector<fr::Material*> slots,
                             bool active = true) {
    fr::GameObject& o = w->create_object(name, &root->transform());
    auto& r = o.add_component<fr::MeshRenderer>();
    r.set_shared_materials(std::move(slots));
    o.set_active(active);
    return r;
  }
  // main is set before the next step because the tool collects the renderers during that step.
  ClearDupMat& dup_mat() {
    auto& t = w->create_object("Tool").add_component<ClearDupMat>();
    t.main = root;
    return t;
  }
  // One press: down in one frame, up in the next.
  void press(const char* key) {
    w.feed([key](fr::Input& in) { in.press_key(key); });
    w.step(2);
  }
};

TEST_F(Tools, SlotsSharingAMainTextureAreListedOnceForEveryOtherSlotSharingIt) {
  fr::Texture* brick = texture();
  fr::Texture* glass = texture();
  // Three materials on one texture, two without one, one on a texture of its own.
  renderer("A", {material(brick), material(nullptr)});
  renderer("B", {material(brick), material(glass)});
  renderer("C", {material(brick), material(nullptr)});
  ClearDupMat& tool = dup_mat();
  w.step();
  ASSERT_EQ(tool.MInfo.size(), 3u);
  EXPECT_EQ(tool.MInfo[1].mtexture, (std::vector<fr::Texture*>{brick, glass}));
  press("Space");
  ASSERT_EQ(tool.DupMInfo.size(), 6u);
  // Slots are listed renderer by renderer: A0, A1, B0, B1, C0, C1. Entry 3 is therefore slot 1 of
  // object 1.
  EXPECT_EQ(tool.DupMInfo[3].indexOfObjInfo, 1);
  EXPECT_EQ(tool.DupMInfo[3].indexOfMaterial, 1);
  press("E");
  std::map<const fr::Material*, int> times;
  for (const auto& e : tool.DupMInfoMatch)
    ++times[e.dupMrender];
  // Each slot is listed once for every partner: three brick slots with 2 partners each give 6, two
  // slots without a texture give 2, and glass gives none, 8 in all. Having no texture counts as
  // sharing one.
  EXPECT_EQ(tool.DupMInfoMatch.size(), 3u * 2 + 2u * 1);
  for (const auto& e : tool.DupMInfo) {
    const int expected = e.dupMrender->main_texture() == brick   ? 2
                         : e.dupMrender->main_texture() == glass ? 0
                                                                 : 1;
    EXPECT_EQ(times[e.dupMrender], expected);
  }
}

TEST_F(Tools, EverySpaceAppendsAFullSetAndTheSlotIndexIsTheFirstHoldingTheMaterial) {
  fr::Material* m = material(nullptr);
  renderer("A", {m, material(nullptr), m});
  ClearDupMat& tool = dup_mat();
  w.step();
  press("Space");
  press("Space");
  // Three slots listed twice; the second press adds to the first list and does not replace it.
  ASSERT_EQ(tool.DupMInfo.size(), 6u);
  // Entry 2 comes from the third slot, but its material already stands in slot 0, and that index
  // is reported.
  EXPECT_EQ(tool.DupMInfo[2].indexOfMaterial, 0);
  EXPECT_EQ(tool.DupMInfo[1].indexOfMaterial, 1);
}

TEST_F(Tools, InactiveObjectsUnderTheRootAreNotExamined) {
  renderer("Shown", {material(nullptr)});
  renderer("Hidden", {material(nullptr)}, false);
  ClearDupMat& tool = dup_mat();
  w.step();
  ASSERT_EQ(tool.MInfo.size(), 1u);
  EXPECT_EQ(tool.MInfo[0].mrender->object().name(), "Shown");
}

TEST_F(Tools, ListingLeavesEveryRenderersSharedMaterialsAsTheyWere) {
  fr::Texture* brick = texture();
  std::vector<fr::MeshRenderer*> renderers = {&renderer("A", {material(brick), material(brick)}),
                                              &renderer("B", {material(nullptr)})};
  // Holds pointers, so even a copy with equal contents would show up as a change.
  std::vector<std::vector<fr::Material*>> before;
  for (auto* r : renderers)
    before.push_back(r->shared_materials());
  ClearDupMat& tool = dup_mat();
  auto& list = w->create_object("List").add_component<ClearDuplicateMaterials>();
  list.objs = {fr::Ref<fr::GameObject>(&renderers[0]->object())};
  w.step();
  press("Space");
  press("E");
  // Makes sure the matching really found pairs; otherwise unchanged slots would prove nothing.
  ASSERT_FALSE(tool.DupMInfoMatch.empty());
  for (size_t i = 0; i < renderers.size(); ++i) {
    EXPECT_EQ(renderers[i]->shared_materials(), before[i]) << "a private copy replaced a slot";
  }
  // Only A is in objs, so its one distinct pair of materials is expected, and B's is absent.
  EXPECT_EQ(list.allMaterials, before[0]);
}

TEST_F(Tools, ClearDuplicatesKeepsTheFirstOfEachSharedMaterialAndSkipsObjectsWithoutARenderer) {
  fr::Material* a = material(nullptr);
  fr::Material* b = material(nullptr);
  renderer("One", {a, b, a});
  renderer("Two", {b});
  auto& list = w->create_object("List").add_component<ClearDuplicateMaterials>();
  // The order of objs decides the result: "Two" gives b first, root gives nothing, and "One" adds
  // only a, since its b and second a are already listed.
  list.objs = {fr::Ref<fr::GameObject>(w->find("Two")), fr::Ref<fr::GameObject>(root),
               fr::Ref<fr::GameObject>(w->find("One"))};
  w.step();
  press("Space");
  EXPECT_EQ(list.meshRenderers.size(), 2u) << "Root has no renderer";
  EXPECT_EQ(list.allMaterials, (std::vector<fr::Material*>{b, a}));
  // Further presses must not add the same materials again.
  press("Space");
  press("Space");
  EXPECT_EQ(list.allMaterials, (std::vector<fr::Material*>{b, a}));
}

TEST_F(Tools, CopyComponentsRecordsTheOtherComponentsInOrder) {
  fr::GameObject& o = w->create_object("Holder");
  auto& first = o.add_component<fr::MeshRenderer>();
  // Added between the other two, so the record has to leave out its own component and close the
  // gap: last gets index 1.
  auto& copy = o.add_component<CopyComponents>();
  auto& last = o.add_component<ClearDuplicateMaterials>();
  w.step();
  ASSERT_EQ(copy.components.size(), 2u);
  EXPECT_EQ(copy.components[0].get(), &first);
  EXPECT_EQ(copy.components[1].get(), &last);
}

}  // namespace
}  // namespace game::tools_test

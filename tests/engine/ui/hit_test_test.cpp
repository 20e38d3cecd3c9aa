// The hit test: which elements lie under a point, front-most first, and how groups, raycast
// targets and active flags decide it (alpha never does).
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace fr::test {
namespace {

class HitTest : public UiTest {
 protected:
  // The group is stretched over the whole canvas but has no picture, so it is no target itself.
  // The panel spans 760 to 1160 across and 340 to 740 up, with its middle at centre.
  HitTest() {
    group_object = &element("Group", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    group = &group_object->add_component<CanvasGroup>();
    panel = &image("Panel", group_object,
                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}});
  }
  GameObject* group_object = nullptr;
  CanvasGroup* group = nullptr;
  Image* panel = nullptr;
  const Vec2 centre{960, 540};
};

TEST_F(HitTest, GroupFlagsDecideAndAlphaDoesNot) {
  struct Case {
    const char* what;
    float alpha;
    bool blocks;
    bool interactable;
    bool hit;
  };
  // In each row the expected hit equals the blocks column; alpha and interactable vary without
  // changing it.
  const Case cases[] = {
      {"visible and blocking", 1, true, true, true},
      {"transparent but blocking", 0, true, true, true},
      {"not interactable still blocks", 1, true, false, true},
      {"not blocking lets the pointer through", 1, false, true, false},
      {"not blocking, transparent", 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    group->alpha = c.alpha;
    group->blocks_raycasts = c.blocks;
    group->interactable = c.interactable;
    EXPECT_EQ(!under(centre).empty(), c.hit);
  }
}

TEST_F(HitTest, AGroupBelowANonBlockingOneCannotTurnBlockingBackOn) {
  group->blocks_raycasts = false;
  // Blocking is decided by the whole chain of groups: one ancestor that lets the pointer through
  // outweighs the inner group's own flag.
  panel->object().add_component<CanvasGroup>().blocks_raycasts = true;
  EXPECT_TRUE(under(centre).empty());
}

TEST_F(HitTest, OnlyActiveRaycastTargetsInsideTheirRectangleAreHit) {
  EXPECT_EQ(under(centre).size(), 1u);
  // The panel reaches 200 from the centre, so x = 1160 still counts as inside and 1161 does not.
  EXPECT_TRUE(under({960 + 201, 540}).empty());         // just outside the panel
  EXPECT_EQ(under({960 + 200, 540 + 200}).size(), 1u);  // on its corner

  // Each switch is put back before the next is tried, so every miss has a single cause.
  panel->raycast_target = false;
  EXPECT_TRUE(under(centre).empty());
  panel->raycast_target = true;

  panel->set_enabled(false);
  EXPECT_TRUE(under(centre).empty());
  panel->set_enabled(true);

  group_object->set_active(false);
  EXPECT_TRUE(under(centre).empty());
  group_object->set_active(true);

  // A label is a target of its own; a button or a stick is one even without a picture.
  GameObject& label = element("Label", nullptr, {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 30}});
  label.add_component<Text>().text = "hello";
  EXPECT_EQ(under({50, 20}).size(), 1u);
  // Anchored and pivoted at the bottom left, it covers 1500 to 1600 by 10 to 110, which holds the
  // point (1550, 50).
  GameObject& stick = element("Stick", nullptr, {{0, 0}, {0, 0}, {0, 0}, {1500, 10}, {100, 100}});
  stick.add_component<Joystick>();
  EXPECT_EQ(under({1550, 50}).size(), 1u);
}

TEST_F(HitTest, FrontMostComesFirstAcrossSiblingsChildrenAndCanvases) {
  Image& child = image("Child", &panel->object(),
                       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50}});
  Image& sibling =
      image("Sibling", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80}});
  GameObject& top_canvas = w->create_object("Top");
  top_canvas.add_component<Canvas>().sort_order = 5;
  Image& overlay =
      image("Overlay", &top_canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10}});

  // All four are centred on the same point, so the order alone is tested. The sibling comes before
  // the child although the child is nested deeper, because it was added after the group and lies
  // over everything in it.
  const std::vector<GameObject*> hits = under(centre);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[0], &overlay.object());
  EXPECT_EQ(hits[1], &sibling.object());
  EXPECT_EQ(hits[2], &child.object());
  EXPECT_EQ(hits[3], &panel->object());

  // A lower sort order puts the whole canvas behind.
  top_canvas.get_component<Canvas>()->sort_order = -1;
  EXPECT_EQ(under(centre).back(), &overlay.object());
}

TEST_F(HitTest, RotatedElementsAreHitWhereTheyAreDrawn) {
  // Now 400 wide and 40 high, the panel reaches only 20 up from the centre. The quarter turn swaps
  // the two extents, so the point 150 above becomes a hit and the one 150 to the right a miss.
  panel->object().get_component<UiRect>()->size_delta = {400, 40};
  EXPECT_TRUE(under({960, 540 + 150}).empty());
  panel->transform().set_local_euler_angles({0, 0, 90});
  EXPECT_FALSE(under({960, 540 + 150}).empty());
  EXPECT_TRUE(under({960 + 150, 540}).empty());
  // Squashed flat, nothing hits it.
  panel->transform().set_local_scale({0, 1, 1});
  EXPECT_TRUE(under(centre).empty());
}

TEST_F(HitTest, PointerOverUiUsesTheFirstTouchElseTheMouse) {
  frame([](Input& in) { in.set_mouse_position({960, 540}); });
  EXPECT_TRUE(ui->is_pointer_over_ui());
  // The mouse still rests on the panel, so a false answer shows that the touch has taken its
  // place.
  frame([](Input& in) { in.touch_event(7, TouchPhase::began, {50, 50}); });
  EXPECT_FALSE(ui->is_pointer_over_ui());  // the finger is off the panel
  frame([](Input& in) { in.touch_event(7, TouchPhase::moved, {960, 600}); });
  EXPECT_TRUE(ui->is_pointer_over_ui());
  group->blocks_raycasts = false;
  // No frame runs after the flag changes: the answer follows the group's present state and not a
  // result kept from the last frame.
  EXPECT_FALSE(ui->is_pointer_over_ui());
}

}  // namespace
}  // namespace fr::test

// What the UI hands the renderer: quads and text in screen pixels, back to front, with the
// groups' alpha multiplied in.
#include <gtest/gtest.h>

#include "engine/ui/ui_draw_list.h"
#include "tests/engine/ui/ui_fixture.h"

namespace fr::test {
namespace {

class DrawList : public UiTest {
 protected:
  // Runs a frame before reading the list, so each call reflects the changes a test made just
  // before it.
  const UiDrawList& list() {
    frame();
    const UiDrawList* l = ui_draw_list(*w);
    EXPECT_NE(l, nullptr);
    return *l;
  }
};

TEST_F(DrawList, ItemsCarryPlaceColourPictureAndFill) {
  GameObject& hud = element("Hud", nullptr, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  CanvasGroup& g = hud.add_component<CanvasGroup>();
  g.alpha = 0.5f;
  Image& meter =
      image("Meter", &hud, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}});
  meter.color = {1, 0.5f, 0, 0.8f};
  meter.fill_method = UiFillMethod::radial360;
  meter.fill_amount = 0.25f;
  meter.fill_origin = UiFillOrigin::top;
  meter.fill_clockwise = false;
  Sprite arrow{nullptr, {0.5f, 0, 0.5f, 1}, "arrow"};
  // The image is given the address of a local, so arrow has to stay alive until the list has been
  // built and read.
  meter.sprite = &arrow;
  Image& map = image("Minimap", &hud, {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {300, 300}});
  map.render_texture = "Minimap";
  GameObject& label_object = element("Label", &hud, {{0, 0}, {0, 0}, {0, 0}, {20, 20}, {400, 60}});
  label_object.transform().set_local_scale({1.5f, 1.5f, 1});
  Text& label = label_object.add_component<Text>();
  label.text = "High";
  label.font_size = 30;
  label.alignment = UiTextAlign::middle_center;
  label.color = {1, 1, 1, 1};

  w->input().set_screen_size({1280, 720});  // scale 2/3
  const UiDrawList& l = list();
  EXPECT_EQ(l.screen_size, Vec2(1280, 720));
  // One item each for the meter, the map and the label, in the order they were created. The Hud
  // has a group but no picture and adds none.
  ASSERT_EQ(l.size(), 3u);

  const UiDrawItem& q = l[0];
  EXPECT_EQ(q.kind, UiDrawItem::Kind::quad);
  // Half the meter's 200 units is 100, or 66.67 pixels at scale 2/3, so its left edge lies at 640
  // - 66.67 = 573.33.
  EXPECT_NEAR(q.corners[0].x, 640 - 200.0f / 3, 1e-3f);
  EXPECT_NEAR(q.corners[2].y, 360 + 200.0f / 3, 1e-3f);
  // The image's alpha 0.8 times the group's 0.5 gives 0.4. The group leaves the colour channels
  // alone, so green stays 0.5.
  EXPECT_FLOAT_EQ(q.color.a, 0.4f);
  EXPECT_FLOAT_EQ(q.color.g, 0.5f);
  EXPECT_EQ(q.fill_method, UiFillMethod::radial360);
  EXPECT_FLOAT_EQ(q.fill_amount, 0.25f);
  EXPECT_EQ(q.fill_origin, UiFillOrigin::top);
  EXPECT_FALSE(q.fill_clockwise);
  EXPECT_EQ(q.uv_rect, Vec4(0.5f, 0, 0.5f, 1));
  EXPECT_TRUE(q.render_texture.empty());

  EXPECT_EQ(l[1].render_texture, "Minimap");
  // The map's top-right pivot sits 10 units, or 6.67 pixels, in from the right edge: 1280 - 6.67 =
  // 1273.33.
  EXPECT_NEAR(l[1].corners[2].x, 1280 - 10.0f * 2 / 3, 1e-3f);

  const UiDrawItem& t = l[2];
  EXPECT_EQ(t.kind, UiDrawItem::Kind::text);
  EXPECT_EQ(t.text, "High");
  // Font size follows both the object's scale and the canvas's: 30 * 1.5 * 2/3 = 30 pixels.
  EXPECT_NEAR(t.font_size, 30 * 1.5f * 2 / 3, 1e-4f);
  EXPECT_EQ(t.align, UiTextAlign::middle_center);
  EXPECT_FLOAT_EQ(t.color.a, 0.5f);
}

TEST_F(DrawList, HiddenAndInvisibleElementsAreLeftOut) {
  Image& a = image("A", nullptr);
  Image& b = image("B", nullptr);
  EXPECT_EQ(list().size(), 2u);
  b.object().set_active(false);
  EXPECT_EQ(list().size(), 1u);
  b.object().set_active(true);
  b.color.a = 0;  // a transparent highlight: nothing to draw, though it can still be hit
  EXPECT_EQ(list().size(), 1u);
  a.object().add_component<CanvasGroup>().alpha = 0;
  EXPECT_EQ(list().size(), 0u);
  // Both are still hit, one with a transparent colour and the other in a group of alpha 0: being
  // left out of the drawing does not take an element out of the hit test.
  EXPECT_EQ(under({960, 540}).size(), 2u);
}

}  // namespace
}  // namespace fr::test

// Where elements land on screen: anchors, pivot, anchored position, size, scale, rotation and the
// canvas's match by height.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_fixture.h"

namespace fr::test {
namespace {

struct LayoutCase {
  const char* what;
  Vec2 screen;
  RectLayout rect;
  Vec3 scale;
  float z_rotation;
  Vec2 bottom_left, top_right;  // expected screen corners 0 and 2
};

class Layout : public UiTest {};

TEST_F(Layout, CornersFollowAnchorsPivotScaleRotationAndScreen) {
  const LayoutCase cases[] = {
      {"centred",
       {1920, 1080},
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {200, 100}},
       {1, 1, 1},
       0,
       {960, 540},
       {1160, 640}},
      {"stretched over the screen",
       {1920, 1080},
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
       {1, 1, 1},
       0,
       {0, 0},
       {1920, 1080}},
      {"top-left corner",
       {1920, 1080},
       {{0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 40}},
       {1, 1, 1},
       0,
       {20, 1010},
       {120, 1050}},
      {"left half, inset",
       {1920, 1080},
       {{0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}},
       {1, 1, 1},
       0,
       {20, 20},
       {940, 1060}},
      {"scaled about its pivot",
       {1920, 1080},
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
       {0.5f, 2, 1},
       0,
       {910, 440},
       {1010, 640}},
      // Counter-clockwise: the rectangle's bottom-left corner swings to the bottom right.
      {"turned a quarter",
       {1920, 1080},
       {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}},
       {1, 1, 1},
       90,
       {1010, 440},
       {910, 640}},
      // 720 / 1080: two thirds of a pixel per unit; the canvas is 1920 units wide on 1280 pixels.
      {"phone-sized screen",
       {1280, 720},
       {{1, 0}, {1, 0}, {1, 0}, {-30, 60}, {300, 150}},
       {1, 1, 1},
       0,
       {1060, 40},
       {1260, 140}},
      // A wide phone keeps the height: 2340 x 1080 has 2340 units across.
      {"wide phone",
       {2340, 1080},
       {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {0, 0}, {100, 100}},
       {1, 1, 1},
       0,
       {2240, 490},
       {2340, 590}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    w->input().set_screen_size(c.screen);
    GameObject& o = element(c.what, nullptr, c.rect);
    o.transform().set_local_scale(c.scale);
    o.transform().set_local_euler_angles({0, 0, c.z_rotation});
    Vec2 corners[4];
    o.get_component<UiRect>()->screen_corners(corners);
    EXPECT_NEAR(corners[0].x, c.bottom_left.x, 1e-3f);
    EXPECT_NEAR(corners[0].y, c.bottom_left.y, 1e-3f);
    EXPECT_NEAR(corners[2].x, c.top_right.x, 1e-3f);
    EXPECT_NEAR(corners[2].y, c.top_right.y, 1e-3f);
    w->destroy(o);
  }
}

TEST_F(Layout, ChildrenSitInTheirParentsRectangleAndTurnWithIt) {
  GameObject& panel =
      element("Panel", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200}});
  // A child anchored to the panel's top-right corner.
  GameObject& badge = element("Badge", &panel, {{1, 1}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {20, 20}});
  EXPECT_NEAR(badge.get_component<UiRect>()->screen_center().x, 960 + 200, 1e-3f);
  EXPECT_NEAR(badge.get_component<UiRect>()->screen_center().y, 540 + 100, 1e-3f);
  EXPECT_NEAR(badge.get_component<UiRect>()->rect_size().x, 20, 1e-4f);

  panel.transform().set_local_euler_angles({0, 0, 90});
  panel.transform().set_local_scale({2, 2, 1});
  // Turned counter-clockwise and doubled: the corner (200, 100) from the centre goes to
  // (-200, 400).
  EXPECT_NEAR(badge.get_component<UiRect>()->screen_center().x, 960 - 200, 1e-3f);
  EXPECT_NEAR(badge.get_component<UiRect>()->screen_center().y, 540 + 400, 1e-3f);

  // An object without a UiRect passes its parent's rectangle on.
  GameObject& plain = w->create_object("Plain", &panel.transform());
  GameObject& fill = element("Fill", &plain, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  EXPECT_NEAR(fill.get_component<UiRect>()->rect_size().x, 400, 1e-3f);
  EXPECT_NEAR(fill.get_component<UiRect>()->rect_size().y, 200, 1e-3f);
}

TEST_F(Layout, ScaleIsScreenHeightOverTheReferenceHeight) {
  for (Vec2 screen : {Vec2(1920, 1080), Vec2(1280, 720), Vec2(2340, 1080), Vec2(800, 1600)}) {
    w->input().set_screen_size(screen);
    EXPECT_FLOAT_EQ(ui->scale(canvas), screen.y / 1080) << screen.x << "x" << screen.y;
  }
  // Matching by width instead follows the width.
  canvas->get_component<Canvas>()->match_width_or_height = 0;
  w->input().set_screen_size({960, 1080});
  EXPECT_FLOAT_EQ(ui->scale(canvas), 0.5f);
}

// A canvas that turns for portrait matches the screen's shorter side: its height on a landscape
// screen, its width on an upright one; a square screen counts as landscape.
TEST_F(Layout, ATurningCanvasMatchesTheShorterSideAndTurnsTheMatch) {
  Canvas& c = *canvas->get_component<Canvas>();
  c.turn_for_portrait = true;
  struct Case {
    Vec2 screen;
    float match;
    float scale;
  };
  const Case cases[] = {
      {{1920, 1080}, 1, 1},
      {{1280, 720}, 1, 2.0f / 3},
      {{2340, 1080}, 1, 1},
      {{800, 800}, 1, 800.0f / 1080},
      {{540, 960}, 1, 0.5f},
      {{1080, 2340}, 1, 1},
      // Matched by width, an upright screen is matched by its height against the turned 1920.
      {{1920, 1080}, 0, 1},
      {{1080, 960}, 0, 0.5625f},
      {{540, 960}, 0, 0.5f},
      {{1080, 3840}, 0, 2}};
  for (const Case& k : cases) {
    c.match_width_or_height = k.match;
    w->input().set_screen_size(k.screen);
    EXPECT_FLOAT_EQ(ui->scale(canvas), k.scale)
        << k.screen.x << "x" << k.screen.y << " matched at " << k.match;
  }
}

// An expanding canvas keeps its whole reference on the screen: matched by whichever side gives
// the smaller scale, turned with the screen when it turns for portrait.
TEST_F(Layout, AnExpandingCanvasKeepsItsWholeReferenceOnTheScreen) {
  Canvas& c = *canvas->get_component<Canvas>();
  c.expand = true;
  struct Case {
    Vec2 screen;
    bool turn;
    float scale;
  };
  const Case cases[] = {
      {{1920, 1080}, false, 1},          {{1440, 1080}, false, 0.75f},  // 4:3: by the width
      {{2520, 1080}, false, 1},                                         // 21:9: by the height
      {{1080, 1080}, false, 0.5625f},                                   // square
      {{1080, 2340}, false, 0.5625f},     // upright, not turned: the width against 1920
      {{1080, 2340}, true, 1},            // turned: 1080 x 1920, by the width
      {{1440, 1920}, true, 1},            // 3:4 turned: by the height
      {{720, 1920}, true, 720.0f / 1080}  // 3:8 turned: by the width
  };
  for (const Case& k : cases) {
    c.turn_for_portrait = k.turn;
    c.match_width_or_height = 0.3f;  // not used
    w->input().set_screen_size(k.screen);
    EXPECT_FLOAT_EQ(ui->scale(canvas), k.scale) << k.screen.x << "x" << k.screen.y;
  }
}

struct NarrowCase {
  Vec2 screen;
  Vec2 bottom_left, top_right;  // in reference units: the canvas matches the screen's height
};

// Below its aspect a NarrowRect places the element; at and above it the UiRect does.
TEST_F(Layout, ANarrowRectPlacesTheElementBelowItsAspectOnly) {
  GameObject& o =
      element("Stick", nullptr, {{1, 0}, {1, 0}, {0.5f, 0.5f}, {-640, 200}, {150, 150}});
  NarrowRect& n = o.add_component<NarrowRect>();
  n.below_aspect = 1.5f;
  n.anchor_min = {0, 1};
  n.anchor_max = {1, 1};
  n.pivot = {0.5f, 1};
  n.anchored_position = {0, -10};
  n.size_delta = {-40, 100};
  const NarrowCase cases[] = {
      {{1920, 1080}, {1205, 125}, {1355, 275}},  // wide: the UiRect
      {{1620, 1080}, {905, 125}, {1055, 275}},   // exactly 1.5: still the UiRect
      {{1440, 1080}, {20, 970}, {1420, 1070}},   // 4:3: the NarrowRect across the top
      {{540, 960}, {20, 970}, {587.5f, 1070}},   // upright
  };
  for (const NarrowCase& c : cases) {
    w->input().set_screen_size(c.screen);
    Vec2 corners[4];
    o.get_component<UiRect>()->screen_corners(corners);
    const std::string at = std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y);
    EXPECT_NEAR(corners[0].x, c.bottom_left.x * c.screen.y / 1080, 1e-2f) << at;
    EXPECT_NEAR(corners[0].y, c.bottom_left.y * c.screen.y / 1080, 1e-2f) << at;
    EXPECT_NEAR(corners[2].x, c.top_right.x * c.screen.y / 1080, 1e-2f) << at;
    EXPECT_NEAR(corners[2].y, c.top_right.y * c.screen.y / 1080, 1e-2f) << at;
  }
  // Switched off it places nothing.
  n.set_enabled(false);
  w->input().set_screen_size({1440, 1080});
  EXPECT_NEAR(o.get_component<UiRect>()->screen_center().x, 1440 - 640, 1e-2f);
}

TEST_F(Layout, ANarrowRectNeedsAUiRectAndAPositiveAspect) {
  struct Case {
    const char* components;
    const char* says;
  };
  const Case cases[] = {
      {R"([{"type": "NarrowRect"}])", "needs a UiRect"},
      {R"([{"type": "UiRect"}, {"type": "NarrowRect", "belowAspect": 0}])", "belowAspect"},
  };
  for (const Case& c : cases) {
    try {
      w.load(std::string(R"({"objects": [{"name": "Badge", "components": )") + c.components +
             "}]}");
      ADD_FAILURE() << c.components << " loaded";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Badge"), std::string::npos) << e.what();
    }
  }
}

TEST_F(Layout, ElementsOutsideACanvasHaveNoPlace) {
  GameObject& loose = w->create_object("Loose");
  UiRect& r = loose.add_component<UiRect>();
  Vec2 c[4];
  r.screen_corners(c);
  EXPECT_EQ(c[2], Vec2(0, 0));
  EXPECT_EQ(r.rect_size(), Vec2(0, 0));
}

}  // namespace
}  // namespace fr::test

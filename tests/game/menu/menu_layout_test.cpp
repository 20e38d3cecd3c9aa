// The shipped menu on the screens players hold, from a phone upright to a wide monitor: every
// button whole on the screen and none over another, through the buttons' pop-in and Start's
// pulse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/menu/pause_menu.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using fr::Vec2;

struct MenuButtonBox {
  std::string name;
  Vec2 min, max;
};

// The active buttons, or those below one object when given.
std::vector<MenuButtonBox> MenuButtonBoxes(fr::World& w, const fr::GameObject* below = nullptr) {
  std::vector<MenuButtonBox> boxes;
  for (fr::Button* b : w.find_components<fr::Button>()) {
    if (!b->object().active_in_hierarchy()) continue;
    if (below && !b->transform().is_child_of(below->transform())) continue;
    Vec2 c[4];
    b->get_component<fr::UiRect>()->screen_corners(c);
    MenuButtonBox box{b->object().name(), c[0], c[0]};
    for (const Vec2& p : c) {
      box.min = glm::min(box.min, p);
      box.max = glm::max(box.max, p);
    }
    boxes.push_back(box);
  }
  return boxes;
}

TEST(MenuLayout, EveryButtonLiesOnTheScreenAndNoneOverlapsAnother) {
  struct Shape {
    const char* name;
    Vec2 screen;
  };
  const Shape shapes[] = {{"9:21", {720, 1680}}, {"9:19.5", {720, 1560}},  {"3:4", {768, 1024}},
                          {"1:1", {900, 900}},   {"4:3", {1024, 768}},     {"16:9", {1280, 720}},
                          {"21:9", {1680, 720}}, {"small 4:3", {720, 540}}};
  constexpr float kSlack = 0.01f;  // pixels
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    fr::test::TestWorld w;
    w->input().set_screen_size(s.screen);
    w->scene_loader(*w, "menu");
    size_t seen = 0;
    bool failed = false;
    // Three seconds: the buttons pop in and Start pulses through more than two cycles.
    for (int frame = 1; frame <= 180 && !failed; ++frame) {
      w.step();
      const std::vector<MenuButtonBox> boxes = MenuButtonBoxes(*w);
      seen = std::max(seen, boxes.size());
      for (size_t i = 0; i < boxes.size(); ++i) {
        const MenuButtonBox& a = boxes[i];
        const bool inside = a.min.x >= -kSlack && a.min.y >= -kSlack &&
                            a.max.x <= s.screen.x + kSlack && a.max.y <= s.screen.y + kSlack;
        if (!inside) {
          ADD_FAILURE() << a.name << " leaves the screen at frame " << frame << ": (" << a.min.x
                        << ", " << a.min.y << ") to (" << a.max.x << ", " << a.max.y << ")";
          failed = true;
        }
        for (size_t j = i + 1; j < boxes.size(); ++j) {
          const MenuButtonBox& b = boxes[j];
          const bool apart = a.max.x <= b.min.x + kSlack || b.max.x <= a.min.x + kSlack ||
                             a.max.y <= b.min.y + kSlack || b.max.y <= a.min.y + kSlack;
          if (!apart) {
            ADD_FAILURE() << a.name << " and " << b.name << " overlap at frame " << frame;
            failed = true;
          }
        }
      }
    }
    EXPECT_EQ(seen, 18u) << "eight resolutions, six settings, Start, the link, Quit and Routes";
  }
}

// Every box whole on the screen and none over another.
void ExpectWholeAndApart(const std::vector<MenuButtonBox>& boxes, Vec2 screen) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    const MenuButtonBox& a = boxes[i];
    EXPECT_TRUE(a.min.x >= 0 && a.min.y >= 0 && a.max.x <= screen.x && a.max.y <= screen.y)
        << a.name << " leaves the screen";
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const MenuButtonBox& b = boxes[j];
      EXPECT_TRUE(a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y ||
                  b.max.y <= a.min.y)
          << a.name << " and " << b.name << " overlap";
    }
  }
}

// The routes panel opened over the menu: its rows and Back whole on every screen, none over
// another.
TEST(MenuLayout, TheRoutesPanelFitsEveryScreen) {
  const Vec2 screens[] = {{720, 1680}, {768, 1024}, {900, 900},
                          {1280, 720}, {1680, 720}, {720, 540}};
  for (const Vec2& screen : screens) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    fr::test::TestWorld w;
    w->input().set_screen_size(screen);
    w->scene_loader(*w, "menu");
    w.step();
    fr::Button* open = w->find_path("MenuCanvas/Menu/Actions/Routes")->get_component<fr::Button>();
    open->click();
    w.step(30);
    const fr::GameObject* panel = w->find_path("RoutesMenu/Panel");
    ASSERT_TRUE(panel->active_in_hierarchy());
    const std::vector<MenuButtonBox> boxes = MenuButtonBoxes(*w, panel);
    EXPECT_EQ(boxes.size(), 4u) << "three routes and Back";
    ExpectWholeAndApart(boxes, screen);
  }
}

// The pause panel in the city: Resume, Main menu, Routes and the settings whole on the screen
// and none over another, a phone held upright included.
TEST(MenuLayout, ThePausePanelFitsEveryScreen) {
  const Vec2 screens[] = {{720, 1680}, {768, 1024}, {1280, 720}, {1680, 720}};
  for (const Vec2& screen : screens) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    fr::test::TestWorld w;
    w->app().skip_intro = true;
    w->input().set_screen_size(screen);
    w->scene_loader(*w, "city");
    w.step();
    w->find_path("HUD/Pause")->get_component<PauseMenu>()->Pause();
    w.step(30);
    const fr::GameObject* panel = w->find_path("HUD/Pause/Panel");
    ASSERT_TRUE(panel->active_in_hierarchy());
    const std::vector<MenuButtonBox> boxes = MenuButtonBoxes(*w, panel);
    EXPECT_EQ(boxes.size(), 16u) << "Resume, Main menu, Routes and thirteen settings";
    ExpectWholeAndApart(boxes, screen);
  }
}

}  // namespace
}  // namespace game

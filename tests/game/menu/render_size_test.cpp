// The picture keeps its shape: started from the shipped menu with a tap on Start, as a player
// starts, the city is drawn at the chosen percentage of whatever window there is, also after the
// window is resized and after the phone is turned.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/input.h"
#include "platform/render.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using fr::Resolution;
using fr::Vec2;

// A tap on the menu's Start, then frames until the city has its player (false if it never does).
bool TapStartAndReachTheCity(fr::test::TestWorld& w) {
  w.step(40);  // the buttons pop in
  fr::GameObject* start = w->find("Start");
  if (!start) return false;
  const Vec2 at = start->get_component<fr::UiRect>()->screen_center();
  w.feed([at](fr::Input& in) { in.touch_event(0, fr::TouchPhase::began, at); });
  w.step(2);
  w.feed([at](fr::Input& in) { in.touch_event(0, fr::TouchPhase::ended, at); });
  for (int f = 0; f < 300 && !w->find("Player"); ++f)
    w.step();
  return w->find("Player") != nullptr;
}

Resolution WindowShare(Vec2 screen, int percent) {
  return {static_cast<int>(screen.x) * percent / 100, static_cast<int>(screen.y) * percent / 100};
}

TEST(RenderSize, FollowsTheWindowFromTheMenusStartThroughAResizeAndARotation) {
  struct Case {
    const char* name;
    bool mobile;
    std::map<std::string, int> store;  // what earlier runs left
    Vec2 screen;                       // the window of this run
    int percent;                       // the percentage in force
    Vec2 resized;                      // a window the player then drags to another size
  };
  const Case cases[] = {
      // A phone's first visit held upright: half of each side, then the phone turned.
      {"phone, first run upright", true, {}, {780, 1688}, 50, {780, 1688}},
      // A store made on a landscape desktop, then a run on an upright phone screen.
      {"store of a 1280 x 720 desktop, upright phone",
       true,
       {{"ResolutionX", 1280}, {"ResolutionY", 720}, {"resolution", 70}},
       {540, 960},
       70,
       {600, 1000}},
      {"desktop window resized", false, {}, {1280, 720}, 100, {1000, 640}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fr::test::TestWorld w;
    w->app().mobile = c.mobile;
    for (const auto& [key, value] : c.store)
      w->settings().set(key, value);
    w->input().set_screen_size(c.screen);
    w->scene_loader(*w, "menu");
    ASSERT_TRUE(TapStartAndReachTheCity(w));
    EXPECT_EQ(w->scene_name(), "city");
    fr::Renderer& r = w->renderer();
    EXPECT_EQ(r.resolution(), WindowShare(c.screen, c.percent));
    w->input().set_screen_size(c.resized);
    w.step();
    EXPECT_EQ(r.resolution(), WindowShare(c.resized, c.percent)) << "resized";
    const Vec2 turned(c.resized.y, c.resized.x);
    w->input().set_screen_size(turned);
    w.step();
    EXPECT_EQ(r.resolution(), WindowShare(turned, c.percent)) << "turned";
  }
}

}  // namespace
}  // namespace game

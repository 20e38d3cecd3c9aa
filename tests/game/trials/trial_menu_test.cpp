// The routes panel and the start of a route in the game as it ships: the main menu lists every
// route with its best time, a tap on one opens the city on it with the countdown, and Retry starts
// it afresh from the start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/scene_io/scene_loader.h"
#include "game/trials/trial_control.h"
#include "platform/trials.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/engine/temp_dir.h"
#include "tests/game/menu/menu_world.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

// The game as it ships with a data folder of its own.
struct ShippedGame {
  // Members are built in the order declared and destroyed in reverse, so the folder must stand
  // before the game: its path goes into the game's options, and it outlives the world that uses
  // it.
  fr::testing_support::TempDir dir;
  menu_test::MenuWorld game{1280, 720, {}, dir.file("data")};
  fr::World* world = game.world.get();
  fr::test::InputFeeder* feeder = game.feeder;

  void step(int frames = 1) { game.step(frames); }
  // ASSERT_NE returns from this helper alone, so after a missing path the calling test goes on
  // without the tap.
  void tap(const std::string& path) {
    ASSERT_NE(world->find_path(path), nullptr) << path;
    game.tap(path);
  }
  std::string text(const std::string& path) { return game.text(path).text; }
  // Looked up on every call, so that no test holds a reference across a scene load. The object
  // must exist, since the result of find is used unchecked.
  TrialControl& trials() { return *world->find("Trials")->get_component<TrialControl>(); }
};

TEST(TrialMenu, TheMenuListsTheRoutesWithTheirBestsAndATapStartsOne) {
  ShippedGame g;
  fr::TrialRecord best;
  best.best = 41.5;
  // Stored before the menu scene loads, in the folder the game was given as its data folder. 41.5
  // seconds must come out as 0:41.50, while routes without a record show a dash.
  fr::TrialRecords(g.dir.file("data/trials")).put("guards", best);
  fr::load_scene_file(*g.world, g.world->asset_root + "/scenes/menu.json");
  g.step();
  EXPECT_FALSE(g.world->find_path("RoutesMenu/Panel")->active_self());
  g.tap("MenuCanvas/Menu/Actions/Routes");
  ASSERT_TRUE(g.world->find_path("RoutesMenu/Panel")->active_self());
  EXPECT_EQ(g.text("RoutesMenu/Panel/Route0/Label"), "The rooftops");
  EXPECT_EQ(g.text("RoutesMenu/Panel/Route0/Value"), "-");
  EXPECT_EQ(g.text("RoutesMenu/Panel/Route1/Label"), "Past the guards");
  EXPECT_EQ(g.text("RoutesMenu/Panel/Route1/Value"), "0:41.50");
  EXPECT_EQ(g.text("RoutesMenu/Panel/Route2/Label"), "The back yard");

  g.tap("RoutesMenu/Panel/Route1");
  g.step();
  ASSERT_EQ(g.world->scene_name(), "city");
  EXPECT_EQ(g.trials().state, "countdown");
  EXPECT_EQ(g.trials().route, "guards");
  // The route's name is handed over in app().trial, and the city clears it on taking it.
  EXPECT_TRUE(g.world->app().trial.empty()) << "taken by the city";
  const fr::TrialRoute& route =
      *static_cast<fr::TrialRoute*>(g.world->asset("trial", "trials/guards.json"));
  EXPECT_LE(fr::distance(g.world->find("Player")->transform().position(), route.start), 0.01f);
  EXPECT_EQ(g.text("TrialHUD/RunHud/RouteTitle"), "Past the guards");
  EXPECT_TRUE(g.world->find("TrialMarker")->active_self());
}

TEST(TrialMenu, RetryStartsTheRouteAfreshFromItsStart) {
  ShippedGame g;
  g.world->app().trial = "rooftops";
  fr::load_scene_file(*g.world, g.world->asset_root + "/scenes/city.json");
  g.world->set_scene_name("city");
  g.step(200);  // past the countdown
  ASSERT_EQ(g.trials().state, "run");
  EXPECT_EQ(g.text("TrialHUD/RunHud/Countdown"), "GO");
  // Holding the stick forward for 90 frames takes the runner over a metre from the start and the
  // clock past a second. Without that, the checks after Retry would pass even if Retry reset
  // nothing.
  g.feeder->every_frame = [](fr::Input& in) { in.set_virtual_axis("Vertical", 1); };
  g.step(90);
  const fr::Vec3 start(2.15f, 3.0f, -7.5f);
  ASSERT_GT(fr::distance(g.world->find("Player")->transform().position(), start), 1.0f);
  EXPECT_GT(g.trials().time, 1.0f);
  // The held stick is released first, and the axis goes to 0 in the same frame that presses Retry,
  // so that no forward input moves the runner off the start before it is measured.
  g.feeder->every_frame = nullptr;
  g.feeder->next_frame.push_back([](fr::Input& in) {
    in.set_virtual_axis("Vertical", 0);
    in.press_virtual_button("Retry");
  });
  g.step(2);
  EXPECT_EQ(g.trials().state, "countdown");
  // Exactly 0 after two frames: the run clock stands still during the countdown.
  EXPECT_EQ(g.trials().time, 0);
  EXPECT_EQ(g.trials().route, "rooftops");
  EXPECT_LE(fr::distance(g.world->find("Player")->transform().position(), start), 0.01f);
}

TEST(TrialMenu, ThePauseMenuListsTheRoutesAndAPickPlaysOn) {
  ShippedGame g;
  // No route is asked for here, so the city opens in the state "free".
  g.world->app().skip_intro = true;
  fr::load_scene_file(*g.world, g.world->asset_root + "/scenes/city.json");
  g.world->set_scene_name("city");
  g.step(5);
  EXPECT_EQ(g.trials().state, "free");
  g.feeder->next_frame.push_back([](fr::Input& in) { in.press_virtual_button("Pause"); });
  g.step(30);
  ASSERT_TRUE(g.world->paused());
  g.tap("HUD/Pause/Panel/Actions/Routes");
  ASSERT_TRUE(g.world->find_path("RoutesMenu/Panel")->active_self());
  EXPECT_EQ(g.text("RoutesMenu/Panel/Route2/Label"), "The back yard");
  EXPECT_EQ(g.text("RoutesMenu/Panel/Route2/Value"), "-");
  g.tap("RoutesMenu/Panel/Route2");
  g.step();
  // The pick has to lift the pause as well as start the route.
  EXPECT_FALSE(g.world->paused());
  EXPECT_EQ(g.trials().state, "countdown");
  EXPECT_EQ(g.trials().route, "backyard");
}

}  // namespace
}  // namespace game

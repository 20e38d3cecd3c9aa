// The attract mode: the menu starts the city tour after 45 s without input, the tour plays with
// the HUD's "DEMO" mark, and a key, a click, a touch or a button brings the menu back; a stick or
// the mouse's movement does not.
#include "app/demo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/game_types.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

struct Demo : ::testing::Test {
  std::unique_ptr<test::TestWorld> w;
  DemoMode* demo = nullptr;

  void Open(bool start_now) {
    register_game_types();
    w = std::make_unique<test::TestWorld>();
    World& world = **w;
    world.scene_loader(world, "menu");
    world.set_scene_name("menu");
    const std::string tour = world.asset_root + "/" + DemoMode::kTour;
    auto d = std::make_unique<DemoMode>(world, ScriptedInput::read(tour), tour, start_now);
    demo = d.get();
    world.add_service(std::move(d));
  }
  const std::string& Scene() { return (*w)->scene_name(); }
  bool MarkShown() {
    GameObject* mark = (*w)->find_path("/HUD/DemoLabel");
    return mark && mark->active_self();
  }
};

TEST_F(Demo, TheMenuStartsTheTourAfter45SecondsWithoutInputAndInputPutsTheClockBack) {
  Open(false);
  constexpr float kSlow = 0.1f;  // the menu's seconds at a long frame time
  w->run_for(30, kSlow);
  w->feed([](Input& in) { in.press_key("Space"); });
  w->step(1, kSlow);
  w->run_for(44.5f, kSlow);
  EXPECT_EQ(Scene(), "menu") << "44.5 s after the last key";
  EXPECT_FALSE(demo->playing());
  w->run_for(1, kSlow);
  EXPECT_TRUE(demo->playing());
  EXPECT_EQ(Scene(), "city");
  w->step();
  EXPECT_TRUE(MarkShown()) << "the HUD shows DEMO";
  const Vec3 start = (*w)->find("Player")->transform().position();
  w->run_for(3);
  EXPECT_GT(distance((*w)->find("Player")->transform().position(), start), 1.0f)
      << "the tour moves the runner";
}

TEST_F(Demo, AKeyAClickATouchOrAButtonEndsTheDemoAndASticksMovementDoesNot) {
  struct Case {
    const char* what;
    std::function<void(Input&)> feed;
    bool ends;
  };
  const Case cases[] = {
      {"a key", [](Input& in) { in.press_key("Space"); }, true},
      {"a click", [](Input& in) { in.set_mouse_button(0, true); }, true},
      {"a touch",
       [](Input& in) {
         in.touch_event(3, TouchPhase::began, {200, 300});
       },
       true},
      {"a gamepad button", [](Input& in) { in.set_gamepad_button("A", true); }, true},
      {"a stick", [](Input& in) { in.set_gamepad_axis("LeftX", 1); }, false},
      {"the mouse moving",
       [](Input& in) {
         in.add_mouse_delta({30, 4});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(true);
    w->step(2);
    ASSERT_TRUE(demo->playing());
    ASSERT_EQ(Scene(), "city");
    w->feed(c.feed);
    w->step(2);
    EXPECT_EQ(demo->playing(), !c.ends);
    EXPECT_EQ(Scene(), c.ends ? "menu" : "city");
  }
}

// The runner's place in each of the tour's first frames, played by a fresh headless world as a
// replay of the recording plays it: its seed, its store, the city from the first frame.
std::vector<Vec3> ReplayedTour(int frames) {
  const std::string file = std::string(FREERUN_SOURCE_DIR) + "/assets/" + DemoMode::kTour;
  const nlohmann::json tour = ScriptedInput::read(file);
  const RecordedRun run = RecordedRun::parse(tour, file);
  test::TestWorld w(run.seed.value_or(1));
  World& world = *w;
  world.scene_loader(world, "city");
  world.set_scene_name("city");
  world.add_service(
      std::make_unique<ScriptPlayer>(ScriptedInput::parse(tour, world.input(), file)));
  std::vector<Vec3> at;
  for (int f = 0; f < frames; ++f) {
    w.step(1, run.frame_times[static_cast<size_t>(f)]);
    at.push_back(world.find("Player")->transform().position());
  }
  return at;
}

// The attract mode plays the tour as its recording was made, whatever the menu and the player did
// before: after the menu's 45 s at a window's uneven frame times (the physics steps would fall in
// other frames, and the game's clock would read otherwise) and with the player's store holding
// the last variants of the moves (the step up and the slide would play others), the runner is
// where a replay of the tour puts it in every frame. The player's store is back afterwards.
TEST_F(Demo, TheTourPlaysAsRecordedWhateverTheMenuAndThePlayerDidBefore) {
  constexpr int kFrames = 450;  // past the step up, the slide and the climb over
  const std::vector<Vec3> replayed = ReplayedTour(kFrames);
  Open(false);
  World& world = **w;
  Settings& players = world.settings();
  for (const char* key : {"stepInt", "slideInt", "climbInt"})
    players.set(key, 2);
  players.set("bloom", 1);
  w->run_for(44, 0.0371f);
  for (int f = 0; f < 100 && !demo->playing(); ++f)
    w->step(1, 0.0371f);
  ASSERT_TRUE(demo->playing());
  EXPECT_EQ(world.settings().get("bloom"), 1) << "the player's graphics settings hold";
  EXPECT_FALSE(world.settings().has("stepInt")) << "the moves' variants are the recording's";
  for (int f = 0; f < kFrames; ++f) {
    w->step(1, *demo->frame_time());
    const Vec3 p = world.find("Player")->transform().position();
    const Vec3 q = replayed[static_cast<size_t>(f)];
    ASSERT_LT(distance(p, q), 1e-5f)
        << "frame " << f + 1 << ": at (" << p.x << ", " << p.y << ", " << p.z << "), replayed at ("
        << q.x << ", " << q.y << ", " << q.z << ")";
  }
  w->feed([](Input& in) { in.press_key("Space"); });
  w->step(2);
  ASSERT_FALSE(demo->playing());
  EXPECT_EQ(&world.settings(), &players);
  EXPECT_EQ(players.get("stepInt"), 2);
}

}  // namespace
}  // namespace fr

// The pause in the city: every way of asking for it stops game time (the whole state stands
// still while the panel shows), Resume goes on exactly where play stood, Main menu opens the
// menu, the panel's settings are the menu's, and during the intro Escape still skips the intro.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/trace/state_hash.h"
#include "game/intro/player_intro.h"
#include "game/menu/pause_menu.h"
#include "platform/ui.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

// The city as it plays, the runner running ahead from the first frame by game time.
struct PausedCity {
  fr::test::TestWorld w;
  PauseMenu* pause = nullptr;

  // The steering depends on game time, not on a frame count: straight ahead up to 1.0 s, then 0.4
  // to the side. A run with a pause in it therefore gets the same input at the same game time as
  // one without, which the resume test relies on. The callback keeps `this`, so a PausedCity has
  // to stay where it was built and must not be copied or moved.
  explicit PausedCity(bool intro = false) {
    w->app().mobile = true;
    w->app().skip_intro = !intro;
    w->scene_loader(*w, "city");
    w.feed_every_frame([this](fr::Input& in) {
      in.set_virtual_axis("Vertical", 1);
      in.set_virtual_axis("Horizontal", w->time().time > 1.0 ? 0.4f : 0.0f);
    });
    pause = w->find_component<PauseMenu>();
  }
  fr::World& world() { return *w; }
  fr::GameObject& object(const std::string& path) { return *w->find_path(path); }
  fr::CanvasGroup& panel() { return *object("HUD/Pause/Panel").get_component<fr::CanvasGroup>(); }
  fr::Vec3 runner() { return w->find("Player")->transform().position(); }
  void click(const std::string& path) { object(path).get_component<fr::Button>()->click(); }
  // Only queues the press. The caller has to step the world before it has any effect.
  void key(const char* name) {
    w.feed([name](fr::Input& in) { in.press_key(name); });
  }
};

// One way to ask for the pause. `how` names it in failure messages; `ask` returns with its last
// input still queued, so the caller's next step delivers it.
struct Asking {
  const char* how;
  std::function<void(PausedCity&)> ask;
};

const Asking kWays[] = {
    {"Escape", [](PausedCity& c) { c.key("Escape"); }},
    {"the gamepad's Start",
     [](PausedCity& c) {
       // Down for one frame and then up, like a real press; the release goes in with the caller's
       // first step.
       c.w.feed([](fr::Input& in) { in.set_gamepad_button("Start", true); });
       c.w.step();
       c.w.feed([](fr::Input& in) { in.set_gamepad_button("Start", false); });
     }},
    {"a tap on the pause button",
     [](PausedCity& c) {
       // The spot comes from the button's own rectangle, so the tap still hits when the layout
       // changes. Both events carry finger 0, which makes them one touch.
       const fr::Vec2 at = c.object("HUD/PauseButton").get_component<fr::UiRect>()->screen_center();
       c.w.feed([at](fr::Input& in) { in.touch_event(0, fr::TouchPhase::began, at); });
       c.w.step();
       c.w.feed([at](fr::Input& in) { in.touch_event(0, fr::TouchPhase::ended, at); });
     }},
    {"the window losing the focus",
     [](PausedCity& c) { c.w.feed([](fr::Input& in) { in.set_focused(false); }); }},
};

TEST(PauseMenu, EveryWayOfAskingStopsGameTimeAndTheWholeStateStandsStill) {
  for (const Asking& way : kWays) {
    PausedCity c;
    ASSERT_NE(c.pause, nullptr);
    c.w.run_for(1.5f);
    ASSERT_FALSE(c.world().paused());
    EXPECT_FALSE(c.panel().object().active_self());
    way.ask(c);
    // The frame that receives the input still plays and the stop shows after it, hence two frames
    // before the check.
    c.w.step(2);
    EXPECT_TRUE(c.world().paused()) << way.how;
    c.w.run_for(0.5f);  // the panel fades in, in real time
    EXPECT_EQ(c.panel().alpha, 1.0f) << way.how;
    // The reference values are taken once the fade is over, so the frames that follow are compared
    // with a settled pause. The stick stays pushed forward all the while, so even one frame of
    // play would move the runner, and the comparisons are exact for that reason.
    const double time = c.world().time().time;
    const uint64_t hash = fr::state_hash(c.world());
    const fr::Vec3 runner = c.runner();
    c.w.step(120);
    EXPECT_EQ(c.world().time().time, time) << way.how;
    EXPECT_EQ(c.runner(), runner) << way.how;
    EXPECT_EQ(fr::state_hash(c.world()), hash) << way.how << ": the game moved while paused";
  }
}

// Both runs add up to 3.5 s of play plus one frame: 1.5 s, the key's frame and 2 s. The paused run
// spends another 2 s in the pause, which must add nothing. Play stops after 1.0 s of game time,
// when the runner is already steering sideways, so a frame lost or gained shows in the position as
// well as in the clock.
TEST(PauseMenu, ResumeGoesOnExactlyWherePlayStood) {
  // Played straight through, and with a pause of two seconds after 1.5 s of play.
  PausedCity straight;
  straight.w.run_for(1.5f);
  straight.w.step(1);  // the frame of the key, which still plays
  straight.w.run_for(2);
  PausedCity paused;
  paused.w.run_for(1.5f);
  paused.key("Escape");
  paused.w.step(1);
  paused.w.run_for(2);
  // Tapped between frames, as the UI's input step does: the next frame plays.
  paused.click("HUD/Pause/Panel/Actions/Resume");
  paused.w.run_for(2);
  EXPECT_FALSE(paused.world().paused());
  EXPECT_EQ(paused.world().time().time, straight.world().time().time);
  EXPECT_EQ(paused.runner(), straight.runner());
  EXPECT_EQ(paused.world().find("CameraRig")->transform().position(),
            straight.world().find("CameraRig")->transform().position());
  EXPECT_FALSE(paused.panel().object().active_self()) << "the panel faded out";
}

// The pause is opened by one cause and closed by another: losing the focus starts it, regaining
// the focus leaves it alone, and Escape ends it.
TEST(PauseMenu, EscapeOrStartAgainResumesAndFocusComingBackDoesNot) {
  PausedCity c;
  c.w.run_for(0.5f);
  c.w.feed([](fr::Input& in) { in.set_focused(false); });
  c.w.step(3);
  ASSERT_TRUE(c.world().paused());
  c.w.feed([](fr::Input& in) { in.set_focused(true); });
  c.w.step(3);
  EXPECT_TRUE(c.world().paused()) << "the player resumes, not the window";
  c.key("Escape");
  c.w.step(2);
  EXPECT_FALSE(c.world().paused());
}

TEST(PauseMenu, MainMenuOpensTheMenuScene) {
  PausedCity c;
  c.w.run_for(0.5f);
  c.key("Escape");
  c.w.run_for(0.5f);
  c.click("HUD/Pause/Panel/Actions/MainMenu");
  // The click comes between frames, and one frame is enough for the menu to be in place.
  c.w.step(1);
  EXPECT_EQ(c.world().scene_name(), "menu");
  EXPECT_FALSE(c.world().paused());
  EXPECT_NE(c.world().find("MenuCanvas"), nullptr);
  // The clock is read again inside the menu, so the check holds whatever the scene change did to
  // the time. A pause carried over from the city would keep it still.
  const double time = c.world().time().time;
  c.w.step(5);
  EXPECT_GT(c.world().time().time, time) << "the menu plays";
}

TEST(PauseMenu, ThePanelsSettingsAreTheMenusOwnStore) {
  PausedCity c;
  // Stored before the panel opens, so the label can read "High" only if the panel takes its value
  // from this store.
  c.world().settings().set("shadow", 3);
  c.key("Escape");
  c.w.run_for(0.5f);
  const fr::Text* label =
      c.object("HUD/Pause/Panel/Settings/Shadows/Value").get_component<fr::Text>();
  EXPECT_EQ(label->text, "High");
  // One click takes the stored 3 to 4 and the label from "High" to "Ultra". No frame is stepped in
  // between, so both have to change within the click itself.
  c.click("HUD/Pause/Panel/Settings/Shadows");
  EXPECT_EQ(c.world().settings().get("shadow"), 4);
  EXPECT_EQ(label->text, "Ultra");
}

// Escape has two meanings here, and one press may carry out only one of them. While the intro
// plays it ends the intro, and the three frames afterwards give a wrongly started pause time to
// show.
TEST(PauseMenu, DuringTheIntroEscapeSkipsItAndTheFocusStillPauses) {
  PausedCity c(true);
  const PlayerIntro* intro = c.world().find_component<PlayerIntro>();
  ASSERT_NE(intro, nullptr);
  c.w.run_for(1);
  ASSERT_TRUE(intro->Playing());
  EXPECT_FALSE(c.object("HUD/PauseButton").active_self()) << "a tap skips the intro";
  c.key("Escape");
  c.w.step(3);
  EXPECT_FALSE(intro->Playing());
  EXPECT_FALSE(c.world().paused()) << "the key that skipped the intro paused as well";
  EXPECT_TRUE(c.object("HUD/PauseButton").active_self());

  // A second city is needed because the first one's intro is already over. Losing the focus must
  // hold the intro rather than skip it: after another second it is still playing and game time has
  // not moved.
  PausedCity d(true);
  d.w.run_for(1);
  d.w.feed([](fr::Input& in) { in.set_focused(false); });
  d.w.step(2);
  EXPECT_TRUE(d.world().paused());
  const double time = d.world().time().time;
  d.w.run_for(1);
  EXPECT_EQ(d.world().time().time, time);
  EXPECT_TRUE(d.world().find_component<PlayerIntro>()->Playing());
}

}  // namespace
}  // namespace game

// The menu's graphics settings: what a first run stores and shows, that a second run changes
// nothing, the shadow cycle, the resolution buttons, damaged stores, and the start of the game.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "game/hud/vibration.h"
#include "platform/app.h"
#include "platform/log.h"
#include "tests/game/menu/menu_world.h"

namespace game::menu_test {
namespace {

using fr::test::field;

// What the menu's five setting buttons read at one moment. The strings are copies, so a set taken
// before a tap does not follow later changes.
struct Labels {
  std::string bloom, shadow, texture, fps, vibration;
};

// The braces fill Labels by position, so the order of the lookups must stay that of the struct's
// fields. The paths are those of the scene built by menu_scene(); the shipped menu keeps its
// buttons under other paths, so this helper does not fit it.
Labels labels(MenuWorld& w) {
  return {w.text("Canvas/Menu/Bloom").text, w.text("Canvas/Menu/Shadow").text,
          w.text("Canvas/Menu/Texture").text, w.text("Canvas/Menu/Fps").text,
          w.text("Canvas/Menu/Vibration").text};
}

// A phone's first run draws half of each side at 30 frames a second, to spare its battery; a
// desktop's starts at every pixel and 60 frames a second.
TEST(GameSettings, FirstRunShowsAndStoresTheDefaultLevels) {
  // One kind of device and what its first run gives. Here fps is the stored level, frame_rate the
  // frames a second it stands for, and resolution a percentage of the window: 50 of 2340 by 1080
  // is 1170 by 540.
  struct Case {
    const char* name;
    bool mobile;
    const char* fps_label;
    int fps, frame_rate, resolution;
    fr::Resolution drawn;
  };
  const Case cases[] = {{"phone", true, "Low", 0, 30, 50, {1170, 540}},
                        {"desktop", false, "High", 2, 60, 100, {2340, 1080}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuWorld w(2340, 1080);
    // Set before the load, because the first run picks its frame rate and resolution by it.
    w->app().mobile = c.mobile;
    w.load(menu_scene());
    w.step();
    const Labels l = labels(w);
    EXPECT_EQ(l.bloom, "Enabled");
    EXPECT_EQ(l.shadow, "High");
    EXPECT_EQ(l.texture, "High");
    EXPECT_EQ(l.fps, c.fps_label);
    EXPECT_EQ(l.vibration, "Enabled");
    const std::map<std::string, int>& store = w->settings().values();
    EXPECT_EQ(store.count("vibration"), 0u) << "missing, vibration is on";
    // 0 goes with the label "Enabled" above: bloom is stored inverted, while for vibration 1 is
    // on.
    EXPECT_EQ(store.at("bloom"), 0);
    EXPECT_EQ(store.at("shadow"), 3);
    EXPECT_EQ(store.at("texture"), 0);
    EXPECT_EQ(store.at("fps"), c.fps);
    EXPECT_EQ(store.at("resolution"), c.resolution);
    EXPECT_EQ(store.at("ResolutionX"), 2340);
    EXPECT_EQ(store.at("ResolutionY"), 1080);
    EXPECT_TRUE(field<bool>(w.settings(), "bloom"));
    const fr::QualitySettings& q = w->renderer().quality();
    EXPECT_EQ(q.target_frame_rate, c.frame_rate);
    EXPECT_EQ(q.texture_mip_limit, 0);
    EXPECT_EQ(q.shadows, fr::ShadowMode::soft);
    // One less than the stored shadow level, 3, because the stored 0 is taken by "Disabled".
    EXPECT_EQ(q.shadow_resolution, 2);
    EXPECT_EQ(w->renderer().resolution(), c.drawn);
    EXPECT_EQ(w->renderer().screen_size(), (fr::Resolution{2340, 1080}))
        << "the window keeps its size";
    // The highlight of the chosen percentage, and only that one.
    for (int k = 0; k < 8; ++k) {
      // Button k stands for 30 + 10 * k percent, so the stored percentage leads back to its
      // button: 50 / 10 - 3 = 2 on the phone, 100 / 10 - 3 = 7 on the desktop.
      const fr::Color shown = w.image("Canvas/Menu/Select" + std::to_string(30 + 10 * k)).color;
      EXPECT_EQ(shown.a, k == c.resolution / 10 - 3 ? 0.2f : 0.0f) << k;
    }
  }
}

// Hands the whole store of one world to a second, as closing and reopening the game would. The
// levels chosen differ from a desktop's first-run ones, so a run that fell back to its defaults
// would show in the labels and the renderer.
TEST(GameSettings, ASecondRunAppliesAndWritesBackTheSameValues) {
  MenuWorld first(1280, 720,
                  {{"bloom", 1},
                   {"shadow", 4},
                   {"texture", 2},
                   {"fps", 1},
                   {"vibration", 0},
                   {"resolution", 70},
                   {"ResolutionX", 1000},
                   {"ResolutionY", 500}});
  first.load(menu_scene());
  first.step();
  // A copy, taken once the first menu has settled; it is both the second run's starting store and
  // what that run's store is compared with.
  const std::map<std::string, int> after_first = first->settings().values();
  EXPECT_EQ(after_first.at("shadow"), 4);
  EXPECT_EQ(after_first.at("resolution"), 70);
  MenuWorld second(1280, 720, after_first);
  second.load(menu_scene());
  second.step();
  std::map<std::string, int> after_second = second->settings().values();
  EXPECT_NE(after_second.at("loading"), after_first.at("loading")) << "the other screen's turn";
  // The turn of the loading screens is meant to change from run to run, so it is taken out of both
  // copies before the rest is compared whole.
  after_second.erase("loading");
  std::map<std::string, int> settings_of_first = after_first;
  settings_of_first.erase("loading");
  EXPECT_EQ(after_second, settings_of_first);
  const Labels l = labels(second);
  EXPECT_EQ(l.bloom, "Disabled");
  EXPECT_EQ(l.shadow, "Ultra");
  EXPECT_EQ(l.texture, "Low");
  EXPECT_EQ(l.fps, "Medium");
  EXPECT_EQ(l.vibration, "Disabled");
  // Each stored level reaches the renderer in its own way: fps 1 is 40 frames a second, texture 2
  // is the mip limit as it stands, and shadow 4 is shadow resolution 3.
  EXPECT_EQ(second->renderer().quality().target_frame_rate, 40);
  EXPECT_EQ(second->renderer().quality().texture_mip_limit, 2);
  EXPECT_EQ(second->renderer().quality().shadow_resolution, 3);
  // The percentage is of the window there is now: the stored base, from another screen, only
  // says what it came to there, and never bends the picture to that screen's shape.
  EXPECT_EQ(second->renderer().resolution(), (fr::Resolution{896, 504}));
  // Worked out from the stored base and not from the window: 1000 * 70 / 100 = 700 and 500 * 70 /
  // 100 = 350, while the picture drawn is 70 percent of 1280 by 720, which is 896 by 504.
  EXPECT_EQ(field<fr::Vec2>(second.settings(), "currentResolution"), fr::Vec2(700, 350));
}

// A first run starts at "High", stored as 3, so the first tap gives 4, the next wraps to 0, and
// the fifth is back at 3. The rows below must stay in tap order, since each tap builds on the one
// before.
TEST(GameSettings, ShadowButtonCyclesThroughTheLevelsAndAppliesEach) {
  MenuWorld w;
  w.load(menu_scene());
  w.step();
  struct Level {
    const char* label;
    fr::ShadowMode mode;
    int resolution;
    float distance;
    int stored;
  };
  // "Disabled" and "Low" share shadow resolution 0; the mode and the distance tell them apart.
  const Level expected[] = {{"Ultra", fr::ShadowMode::soft, 3, 200, 4},
                            {"Disabled", fr::ShadowMode::off, 0, 0, 0},
                            {"Low", fr::ShadowMode::soft, 0, 200, 1},
                            {"Medium", fr::ShadowMode::soft, 1, 200, 2},
                            {"High", fr::ShadowMode::soft, 2, 200, 3}};
  for (const Level& e : expected) {
    w.settings().ToggleShadow();
    const fr::QualitySettings& q = w->renderer().quality();
    EXPECT_EQ(w.text("Canvas/Menu/Shadow").text, e.label);
    EXPECT_EQ(q.shadows, e.mode) << e.label;
    EXPECT_EQ(q.shadow_resolution, e.resolution) << e.label;
    EXPECT_EQ(q.shadow_distance, e.distance) << e.label;
    EXPECT_EQ(w->settings().get("shadow"), e.stored) << e.label;
  }
}

// Texture and frame rate have three levels each, so three taps take both full circle. They count
// in opposite directions: texture 0 is "High", fps 0 is "Low". Texture starts at 0 and stores 1,
// 2, 0; the frame rate starts at 2 and stores 0, 1, 2.
TEST(GameSettings, BloomTextureAndFrameRateButtonsCycleAndStore) {
  MenuWorld w;
  w.load(menu_scene());
  w.step();
  w.settings().ToggleBloom();
  EXPECT_EQ(w.text("Canvas/Menu/Bloom").text, "Disabled");
  EXPECT_EQ(w->settings().get("bloom"), 1) << "the store keeps the inverse: 1 is off";
  EXPECT_FALSE(field<bool>(w.settings(), "bloom"));
  const char* textures[] = {"Medium", "Low", "High"};
  // From a desktop's first "High": after 2 comes 0.
  const int rates[] = {30, 40, 60};
  const char* rate_labels[] = {"Low", "Medium", "High"};
  for (int i = 0; i < 3; ++i) {
    w.settings().ToggleTexture();
    w.settings().ToggleFrameRate();
    EXPECT_EQ(w.text("Canvas/Menu/Texture").text, textures[i]);
    EXPECT_EQ(w->renderer().quality().texture_mip_limit, (i + 1) % 3);
    EXPECT_EQ(w->settings().get("texture"), (i + 1) % 3);
    EXPECT_EQ(w.text("Canvas/Menu/Fps").text, rate_labels[i]);
    EXPECT_EQ(w->renderer().quality().target_frame_rate, rates[i]);
    EXPECT_EQ(w->settings().get("fps"), i);
  }
}

// The switch silences the game's pulses and brings them back; the store keeps the choice.
TEST(GameSettings, TheVibrationSwitchTurnsThePulsesOffAndOn) {
  MenuWorld w;
  w.load(menu_scene());
  w.step();
  // The first tap must turn vibration off although nothing is stored yet, since a missing value
  // counts as on. The second tap then stores an explicit 1.
  const struct {
    const char* label;
    int stored;
    std::vector<int> pulses;
  } after_taps[] = {{"Disabled", 0, {}}, {"Enabled", 1, {80}}};
  for (const auto& after : after_taps) {
    SCOPED_TRACE(after.label);
    w.settings().ToggleVibration();
    // Emptied after the tap, so that the list compared below holds just what the call to Vibrate
    // adds.
    w->app().vibrations.clear();
    Vibrate(*w, 80);
    EXPECT_EQ(w.text("Canvas/Menu/Vibration").text, after.label);
    // The fallback of -1 keeps a missing value from passing for a stored 0.
    EXPECT_EQ(w->settings().get("vibration", -1), after.stored);
    EXPECT_EQ(w->app().vibrations, after.pulses);
  }
}

TEST(GameSettings, SetResolutionHighlightsItsButtonAndScalesTheScreen) {
  MenuWorld w(2340, 1080);
  w.load(menu_scene());
  w.step();
  // Chosen first so that the next call has a highlight to take away: with 50 chosen, the button
  // for 80 must be fully clear again.
  w.settings().SetResolution(80);
  w.settings().SetResolution(50);
  for (int k = 0; k < 8; ++k) {
    const fr::Color c = w.image("Canvas/Menu/Select" + std::to_string(30 + 10 * k)).color;
    // 30 + 10 * 2 is the 50 chosen last.
    if (k == 2) {
      EXPECT_EQ(c, (fr::Color{1, 1, 1, 0.2f}));
    } else {
      EXPECT_EQ(c, (fr::Color{0, 0, 0, 0})) << k;
    }
  }
  EXPECT_EQ(w->renderer().resolution(), (fr::Resolution{1170, 540}));
  EXPECT_EQ(field<fr::Vec2>(w.settings(), "currentResolution"), fr::Vec2(1170, 540));
  EXPECT_EQ(w->settings().get("resolution"), 50);
  w.settings().SetResolution(30);  // truncating: 2340 * 30 / 100 = 702, 1080 * 30 / 100 = 324
  EXPECT_EQ(w->renderer().resolution(), (fr::Resolution{702, 324}));
}

// A damaged or hand-edited store: each value outside its range is replaced by what a first run
// stores (the base size is measured again), with a warning, and the menu opens normally. The
// cases play on a phone but for the last two, whose first run is a desktop's.
TEST(GameSettings, OutOfRangeStoredValuesAreBroughtBackIntoRange) {
  // A damaged store and the values it must hold once the menu has opened. Only the keys listed in
  // expected are compared, and a row that doesn't say otherwise plays on a phone.
  struct Case {
    const char* name;
    std::map<std::string, int> store;
    std::map<std::string, int> expected;
    bool mobile = true;
  };
  // The percentage and the base size hang together: with a base of -5 by 720, the stored 80 is a
  // valid button and still goes back to 50, along with the newly measured base. A base with no
  // percentage beside it counts as damage too, and is warned about.
  const Case cases[] = {
      {"levels too high",
       {{"shadow", 9}, {"texture", 3}, {"fps", 7}, {"bloom", 5}, {"vibration", 2}},
       {{"shadow", 3}, {"texture", 0}, {"fps", 0}, {"bloom", 0}, {"vibration", 1}}},
      {"levels negative",
       {{"shadow", -1}, {"texture", -4}, {"fps", -2}, {"bloom", -1}, {"vibration", -1}},
       {{"shadow", 3}, {"texture", 0}, {"fps", 0}, {"bloom", 0}, {"vibration", 1}}},
      {"resolution between buttons",
       {{"ResolutionX", 1280}, {"ResolutionY", 720}, {"resolution", 55}},
       {{"resolution", 50}}},
      {"resolution above the buttons",
       {{"ResolutionX", 1280}, {"ResolutionY", 720}, {"resolution", 250}},
       {{"resolution", 50}}},
      {"resolution missing", {{"ResolutionX", 1280}, {"ResolutionY", 720}}, {{"resolution", 50}}},
      {"base size not a screen",
       {{"ResolutionX", -5}, {"ResolutionY", 720}, {"resolution", 80}},
       {{"ResolutionX", 1280}, {"ResolutionY", 720}, {"resolution", 50}}},
      {"frame rate too high on a desktop", {{"fps", 3}}, {{"fps", 2}}, false},
      {"resolution between buttons on a desktop",
       {{"ResolutionX", 1280}, {"ResolutionY", 720}, {"resolution", 55}},
       {{"resolution", 100}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Listening before the world is made, so that warnings given while the menu loads are counted.
    fr::LogCapture log;
    MenuWorld w(1280, 720, c.store);
    w->app().mobile = c.mobile;
    w.load(menu_scene());
    w.step();
    for (const auto& [key, value] : c.expected)
      EXPECT_EQ(w->settings().get(key), value) << key;
    // A lower bound only: a row may hold several bad values, and the test does not fix how many
    // warnings they make.
    EXPECT_GE(log.count(fr::LogLevel::warning), 1);
    const Labels l = labels(w);
    // A level left out of range could have no name to show, so an empty label would mean the
    // repair came too late for the buttons.
    EXPECT_FALSE(l.shadow.empty());
    EXPECT_FALSE(l.texture.empty());
    EXPECT_FALSE(l.fps.empty());
    // The drawn size must follow the repaired percentage and the real window, in whole numbers: 50
    // gives 640 by 360, 100 gives 1280 by 720.
    const int p = w->settings().get("resolution");
    EXPECT_EQ(w->renderer().resolution(), (fr::Resolution{1280 * p / 100, 720 * p / 100}));
  }
}

// Steps until the start has loaded the game scene; the frames it took, or -1.
int run_start(MenuWorld& w, SceneLoads& loads, int limit = 300) {
  for (int f = 1; f <= limit; ++f) {
    w.step();
    if (!loads.names.empty()) return f;
  }
  return -1;
}

// Follows the start frame by frame: menu and music fade together, the menu is switched off, the
// chosen loading screen comes in, and the game scene is loaded once. The values of the last frame
// before the load are kept aside, because the menu's objects go with their scene.
TEST(GameSettings, StartFadesMenuAndMusicOutThenTheLoadingScreenInThenLoadsTheGame) {
  MenuWorld w;
  w.load(menu_scene());
  w.step();
  SceneLoads loads(*w);
  GameSettings& gs = w.settings();
  fr::CanvasGroup& menu = w.group("Canvas/Menu");
  fr::AudioSource& music = *w->find("Music")->get_component<fr::AudioSource>();
  const int chosen = field<int>(gs, "loadingC");
  // The index builds both paths below, so a wrong one must end the test here.
  ASSERT_TRUE(chosen == 0 || chosen == 1);
  fr::CanvasGroup& screen = w.group("Canvas/Loading" + std::to_string(chosen));
  fr::CanvasGroup& other = w.group("Canvas/Loading" + std::to_string(1 - chosen));
  gs.StartGame();
  gs.StartGame();  // a double tap
  // Taps are blocked from the first moment, while the screen itself is still invisible.
  EXPECT_TRUE(screen.blocks_raycasts);
  float last_alpha = 1;
  bool menu_gone = false;
  float music_at_load = 1, screen_at_load = 0, other_at_load = 0;
  for (int f = 0; f < 200 && loads.names.empty(); ++f) {
    // What the frame of the load saw, before the scene went.
    music_at_load = music.volume;
    screen_at_load = screen.alpha;
    other_at_load = other.alpha;
    w.step();
    // The load happens inside the step, and the references above belong to the scene that went
    // with it, so they must not be read after this point.
    if (!loads.names.empty()) break;
    if (!menu_gone) {
      EXPECT_LT(menu.alpha, last_alpha);
      EXPECT_FLOAT_EQ(music.volume, menu.alpha) << "the music follows the menu's fade";
      last_alpha = menu.alpha;
    }
    // Set after the fade checks, so the frame that switches the menu off is still checked for a
    // falling alpha. Once true it stays true, and the loading screen is free to appear.
    menu_gone = menu_gone || !menu.object().active_self();
    if (!menu_gone) {
      EXPECT_EQ(screen.alpha, 0) << "the screen waits for the menu";
    }
  }
  EXPECT_LT(music_at_load, 0.015f);
  EXPECT_TRUE(menu_gone);
  EXPECT_EQ(screen_at_load, 1);
  EXPECT_EQ(other_at_load, 0);
  ASSERT_EQ(loads.names.size(), 1u);
  EXPECT_EQ(loads.names[0], "city");
  // Time for a second sequence, had the double tap begun one, to load the scene again.
  w.step(30);
  EXPECT_EQ(loads.names.size(), 1u) << "one start sequence only";
}

TEST(GameSettings, TheLoadFollowsATenthOfASecondAfterTheScreenIsShown) {
  MenuWorld w;
  // The second argument is the number of loading screens in the scene.
  w.load(menu_scene(8, 1));
  w.step();
  SceneLoads loads(*w);
  w.settings().StartGame();
  double shown_at = -1;
  for (int f = 0; f < 200 && loads.names.empty(); ++f) {
    w.step();
    // Taken once: -1 means not yet seen, and later frames leave the time alone.
    if (shown_at < 0 && !field<bool>(w.settings(), "b1")) shown_at = w->time().time;
  }
  ASSERT_EQ(loads.names.size(), 1u);
  // The wait can only end on a frame, so it may be off by one frame's length, plus a little for
  // rounding. Had the time never been taken, the -1 would put the difference far outside.
  EXPECT_NEAR(w->time().time - shown_at, 0.1, fr::test::kDt + 1e-4);
}

// The store passes from start to start, so the turn-taking of the loading screens is at work here
// too; with a single screen it must stay at index 0 and not move on to a screen that isn't there.
TEST(GameSettings, WithOneLoadingScreenItIsUsedEveryStart) {
  std::map<std::string, int> store;
  for (int start = 0; start < 4; ++start) {
    MenuWorld w(1280, 720, store);
    w.load(menu_scene(8, 1));
    w.step();
    EXPECT_EQ(field<int>(w.settings(), "loadingC"), 0);
    SceneLoads loads(*w);
    w.settings().StartGame();
    fr::CanvasGroup& screen = w.group("Canvas/Loading0");
    w.step();
    for (int f = 0; f < 100 && field<bool>(w.settings(), "b1"); ++f)
      w.step();
    EXPECT_EQ(screen.alpha, 1);
    ASSERT_GT(run_start(w, loads), 0);
    store = w->settings().values();
  }
}

// Each start is a new world, so only the store can remember which screen came last. The initial -1
// matches no screen, which lets the first start show either; after that, two screens must strictly
// alternate.
TEST(GameSettings, TwoStartsInARowShowDifferentLoadingScreens) {
  std::map<std::string, int> store;
  int previous = -1;
  for (int start = 0; start < 5; ++start) {
    MenuWorld w(1280, 720, store);
    w.load(menu_scene(8, 2));
    w.step();
    const int chosen = field<int>(w.settings(), "loadingC");
    EXPECT_NE(chosen, previous);
    previous = chosen;
    store = w->settings().values();
  }
}

TEST(GameSettings, WithoutLoadingScreensTheGameStartsAfterTheMenuFades) {
  MenuWorld w;
  w.load(menu_scene(8, 0));
  w.step();
  // With nothing to choose from, no turn is stored.
  EXPECT_FALSE(w->settings().has("loading"));
  SceneLoads loads(*w);
  w.settings().StartGame();
  bool menu_active = true;
  for (int f = 0; f < 100 && loads.names.empty(); ++f) {
    // Read before the step, since the menu may be gone after the one that loads. At the end it
    // holds the menu's state as the loading frame began.
    menu_active = w->find_path("Canvas/Menu")->active_self();
    w.step();
  }
  EXPECT_FALSE(menu_active) << "the menu had faded before the load";
  EXPECT_EQ(loads.names, std::vector<std::string>{"city"});
}

TEST(GameSettings, LinkAndQuitButtons) {
  MenuWorld w;
  w.load(menu_scene());
  w.step();
  std::vector<std::string> opened;
  // Stands in for the system's browser and claims success, so the list shows exactly which
  // addresses were let through, unchanged, space included.
  w->app().opener = [&](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  w.settings().OpenLink("https://example.org/a b");
  w.settings().OpenLink("file:///etc/passwd");  // refused by the app service
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/a b"});
  EXPECT_FALSE(w->app().quit_requested);
  w.settings().ExitGame();
  EXPECT_TRUE(w->app().quit_requested);
}

// Every button of the shipped menu, tapped, calls its own method with its own argument and
// nothing else: the store changes by that button's setting alone.
TEST(GameSettings, EveryButtonOfTheShippedMenuCallsItsMethod) {
  // One button and all its tap may do. The defaults say no link, no quitting and no start, so a
  // row names just its own effect.
  struct Case {
    std::string button;
    std::map<std::string, int> stored;  // what the tap changes in the store
    const char* link = nullptr;
    bool quits = false;
    bool starts = false;
  };
  const std::string menu = "MenuCanvas/Menu/", quality = menu + "QualityButtons/",
                    actions = menu + "Actions/";
  std::vector<Case> cases = {
      {quality + "Bloom", {{"bloom", 1}}},            // on to off
      {quality + "Shadows", {{"shadow", 4}}},         // "High" to "Ultra"
      {quality + "Textures", {{"texture", 1}}},       // "High" to "Medium"
      {quality + "FrameRate", {{"fps", 0}}},          // a desktop's first "High" round to "Low"
      {quality + "Vibration", {{"vibration", 0}}},    // on (missing) to off
      {actions + "Start", {}, nullptr, false, true},  // the start sequence
      {actions + "Link", {}, "https://en.wikipedia.org/wiki/Parkour"},  // the button's own link
      {actions + "Quit", {}, nullptr, true},
  };
  for (int percent = 30; percent <= 100; percent += 10) {
    cases.push_back({menu + "ResolutionButtons/Resolution" + std::to_string(percent),
                     {{"resolution", percent}}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The menu opens at a resolution other than the button's, so that its tap changes it.
    const int opening = c.stored.count("resolution") && c.stored.at("resolution") == 50 ? 60 : 50;
    MenuWorld w(1280, 720, {{"ResolutionX", 1280}, {"ResolutionY", 720}, {"resolution", opening}});
    w.load_shipped();
    // Says yes without opening anything; the addresses are read from the app's own list below.
    w->app().opener = [](const std::string&) { return true; };
    SceneLoads loads(*w);
    w.step(120);  // the menu's buttons have come in
    // Taken after the menu has settled, so what opening it writes is already in. The tap's values
    // are then laid over it, adding a key such as "vibration" that was missing.
    std::map<std::string, int> expected = w->settings().values();
    for (const auto& [key, value] : c.stored)
      expected[key] = value;
    w.tap(c.button);
    // Whole stores are compared, so a tap that also touched another setting would fail.
    EXPECT_EQ(w->settings().values(), expected);
    EXPECT_EQ(w->app().opened_urls,
              c.link ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    EXPECT_EQ(w->app().quit_requested, c.quits);
    EXPECT_EQ(field<bool>(w.settings(), "b1"), c.starts);
    // Long enough for the start sequence to reach its load; after the other buttons the same wait
    // must load nothing.
    w.step(120);
    EXPECT_EQ(loads.names,
              c.starts ? std::vector<std::string>{"city"} : std::vector<std::string>{});
  }
}

// A misspelt scene name must fail when the menu loads, not when the player taps start. The message
// has to name the object, the field and the bad value, so that the scene can be corrected from it.
TEST(GameSettings, AGameSceneThatDoesNotExistIsALoadError) {
  MenuWorld w;
  try {
    w.load(menu_scene(8, 2, "citty"));
    FAIL() << "loaded";
  } catch (const std::exception& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("Settings"), std::string::npos) << what;
    EXPECT_NE(what.find("gameScene"), std::string::npos) << what;
    EXPECT_NE(what.find("citty"), std::string::npos) << what;
  }
  // The failed load leaves no half-made object behind in the world.
  EXPECT_EQ(w->find("Settings"), nullptr);
}

}  // namespace
}  // namespace game::menu_test

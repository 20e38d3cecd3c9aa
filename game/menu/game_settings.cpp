/*
 * Runs the menu's options and the hand-over to the game scene. On start it repairs damaged stored
 * values, loads the bloom, shadow, texture and frame-rate counters one step behind, and calls the
 * same toggle methods a press would, so loading and pressing share one path that sets the label
 * and writes the store. When the game starts, update fades the menu and its music and then brings
 * in the loading screen, while the loadingStart routine waits for the result and loads the scene;
 * the flag b1 joins the two.
 */
#include "game/menu/game_settings.h"

#include <array>
#include <cstdint>

#include "game/player/tavon_utility.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/sound.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {
namespace {

// The index is the stored level. ToggleShadow wraps at 5 and RepairStore accepts 0 to 4, so a
// longer table needs both changed with it.
constexpr std::array<const char*, 5> kShadowLabels{"Disabled", "Low", "Medium", "High", "Ultra"};
// Indexed by textureC, which also becomes the texture mip limit, so this table runs from High down
// to Low while the others run upwards.
constexpr std::array<const char*, 3> kTextureLabels{"High", "Medium", "Low"};
constexpr std::array<const char*, 3> kFpsLabels{"Low", "Medium", "High"};
constexpr std::array<int, 3> kFrameRates{30, 40, 60};
// A first run on a phone draws half of each side at 30 frames a second, to spare its battery; a
// desktop starts sharp and smooth, at every pixel and 60 frames a second.
constexpr int kFirstPhoneResolution = 50;
// An index into kFrameRates and kFpsLabels, not a rate: 0 is 30 frames a second, 2 is 60.
constexpr int kFirstPhoneFps = 0;
constexpr int kFirstDesktopResolution = 100;
constexpr int kFirstDesktopFps = 2;
// A base size beyond this is not a screen: the stored value is damaged.
constexpr int kLargestScreenSide = 16384;

void SetLabel(const fr::Ref<fr::Text>& label, const char* text) {
  if (label) label->text = text;
}

// A stored level outside lo..hi goes back to the first-run value.
void RepairLevel(fr::Settings& store, const std::string& key, int lo, int hi, int first) {
  if (!store.has(key)) return;
  const int v = store.get(key);
  if (v >= lo && v <= hi) return;
  fr::log_warning("settings: \"" + key + "\" = " + std::to_string(v) + " is outside " +
                  std::to_string(lo) + ".." + std::to_string(hi) + "; using " +
                  std::to_string(first));
  // A stored shadow level of 7 becomes 3 here; left as it was, ToggleShadow would index past its
  // five labels, since it wraps only at exactly 5.
  store.set(key, first);
}

}  // namespace

void GameSettings::declare(fr::Fields<GameSettings>& f) {
  f.field("resolutionSelects", &GameSettings::resolutionSelects)
      .state("currentResolution", &GameSettings::currentResolution)
      .state("bloom", &GameSettings::bloom)
      .field("bloomStats", &GameSettings::bloomStats)
      .field("shadowStats", &GameSettings::shadowStats)
      .field("textureStats", &GameSettings::textureStats)
      .field("fpsStats", &GameSettings::fpsStats)
      .field("vibrationStats", &GameSettings::vibrationStats)
      .field("gameScene", &GameSettings::gameScene)
      .field("BGM", &GameSettings::BGM)
      .field("menuGroup", &GameSettings::menuGroup)
      .field("loadingScreens", &GameSettings::loadingScreens)
      .state("H", &GameSettings::H)
      .state("W", &GameSettings::W)
      .state("bloomC", &GameSettings::bloomC)
      .state("shadowC", &GameSettings::shadowC)
      .state("textureC", &GameSettings::textureC)
      .state("fpsC", &GameSettings::fpsC)
      .state("loadingC", &GameSettings::loadingC)
      .state("b1", &GameSettings::b1);
  f.method("ToggleBloom", &GameSettings::ToggleBloom)
      .method("ToggleShadow", &GameSettings::ToggleShadow)
      .method("ToggleTexture", &GameSettings::ToggleTexture)
      .method("ToggleFrameRate", &GameSettings::ToggleFrameRate)
      .method("ToggleVibration", &GameSettings::ToggleVibration)
      .method("SetResolution", &GameSettings::SetResolution)
      .method("StartGame", &GameSettings::StartGame)
      .method("OpenLink", &GameSettings::OpenLink)
      .method("ExitGame", &GameSettings::ExitGame);
}

std::string GameSettings::validate() const {
  if (!menuGroup) return "menuGroup: the menu panel must be set";
  if (!world().has_scene(gameScene)) return "gameScene: no scene \"" + gameScene + "\"";
  for (size_t i = 0; i < loadingScreens.size(); ++i) {
    if (!loadingScreens[i]) return "loadingScreens[" + std::to_string(i) + "]: must be set";
  }
  return {};
}

// With fewer than eight buttons the preferred percentage may have none, and the last button's is
// taken: on a desktop with three buttons, 100 is refused and 30 + 10 * 2 gives 50. An empty list
// never gets that far, because ValidResolution then accepts both presets.
int GameSettings::FirstResolution() const {
  const int p = world().app().is_mobile() ? kFirstPhoneResolution : kFirstDesktopResolution;
  if (ValidResolution(p)) return p;
  return 30 + 10 * (static_cast<int>(resolutionSelects.size()) - 1);
}

int GameSettings::FirstFps() const {
  return world().app().is_mobile() ? kFirstPhoneFps : kFirstDesktopFps;
}

bool GameSettings::ValidResolution(int p) const {
  if (p < 30 || p > 100 || p % 10 != 0) return false;
  // Button 0 stands for 30 percent. The range check above has to come first: a p of 20 would give
  // index -1, which the cast turns into a huge number.
  return resolutionSelects.empty() || static_cast<size_t>(p / 10 - 3) < resolutionSelects.size();
}

void GameSettings::RepairStore() {
  fr::Settings& store = world().settings();
  if (store.has("ResolutionX")) {
    const int x = store.get("ResolutionX");
    const int y = store.get("ResolutionY");
    if (!store.has("ResolutionY") || x < 1 || y < 1 || x > kLargestScreenSide ||
        y > kLargestScreenSide) {
      fr::log_warning("settings: the stored screen size " + std::to_string(x) + " x " +
                      std::to_string(y) + " is not a screen; measuring the screen again");
      store.remove("ResolutionX");
      store.remove("ResolutionY");
    }
  }
  // Checked only while a screen size is stored. If it is missing or was just removed, start
  // measures the screen and writes a first-run percentage itself.
  if (store.has("ResolutionX") && !ValidResolution(store.get("resolution"))) {
    const int p = FirstResolution();
    fr::log_warning("settings: \"resolution\" = " + std::to_string(store.get("resolution")) +
                    " has no button; using " + std::to_string(p));
    store.set("resolution", p);
  }
  // Bloom is stored inverted, so its first-run value 0 means enabled.
  RepairLevel(store, "bloom", 0, 1, 0);
  RepairLevel(store, "shadow", 0, 4, 3);
  RepairLevel(store, "texture", 0, 2, 0);
  RepairLevel(store, "fps", 0, 2, FirstFps());
  RepairLevel(store, "vibration", 0, 1, 1);
}

void GameSettings::start() {
  fr::Settings& store = world().settings();
  // With no loading screen the game starts straight after the menu's fade.
  const int screens = static_cast<int>(loadingScreens.size());
  // Picked once, so update and loadingStart work on the same screen; -1 stands for none.
  loadingC = screens > 0 ? TAVONUtility::RandomInt(world(), "loading", 0, screens - 1) : -1;
  RepairStore();

  if (store.has("ResolutionX")) {
    H = store.get("ResolutionY");
    W = store.get("ResolutionX");
  } else {
    // The screen's own size: the render resolution may already be lowered.
    const fr::Resolution screen = world().renderer().screen_size();
    H = screen.height;
    W = screen.width;
    store.set("ResolutionX", W);
    store.set("ResolutionY", H);
    store.set("resolution", FirstResolution());
  }
  if (store.has("bloom")) {
    bloomC = store.get("bloom") == 0 ? 1 : 0;
  } else {
    store.set("bloom", 1);
    bloomC = 1;
  }
  if (store.has("shadow")) {
    // One step back, because ToggleShadow below steps forward: a stored 3 gives 2 here, then 3 and
    // High again.
    shadowC = store.get("shadow") - 1;
  } else {
    shadowC = 2;
    store.set("shadow", 2);
  }
  if (store.has("texture")) {
    textureC = store.get("texture") - 1;
  } else {
    textureC = -1;
    store.set("texture", -1);
  }
  if (store.has("fps")) {
    fpsC = store.get("fps") - 1;
  } else {
    fpsC = FirstFps() - 1;
    store.set("fps", fpsC);
  }
  ToggleBloom();
  ToggleShadow();
  ToggleTexture();
  ToggleFrameRate();
  // Vibration is only shown: toggling it here would flip the player's choice on each start.
  ShowVibration();
  SetResolution(store.get("resolution"));
}

// The store holds the state the next press will switch to, not the one shown. With bloomC at 1 the
// label reads Enabled and 0 is stored; the next start turns that 0 back into 1, so Enabled is
// shown again.
void GameSettings::ToggleBloom() {
  const int c = bloomC;
  bloom = c != 0;
  bloomC = c == 0 ? 1 : 0;
  SetLabel(bloomStats, c != 0 ? "Enabled" : "Disabled");
  world().settings().set("bloom", bloomC);
}

void GameSettings::ToggleShadow() {
  shadowC = shadowC + 1;
  if (shadowC == 5) shadowC = 0;
  SetLabel(shadowStats, kShadowLabels[static_cast<size_t>(shadowC)]);
  fr::QualitySettings& q = world().renderer().quality();
  if (shadowC == 0) {
    q.shadow_resolution = 0;
    q.shadow_distance = 0;
    q.shadows = fr::ShadowMode::off;
  } else {
    q.shadow_distance = 200;
    q.shadows = fr::ShadowMode::soft;
    // Levels 1 to 4 become shadow resolutions 0 to 3, so High, level 3, sets 2.
    q.shadow_resolution = shadowC - 1;
  }
  world().settings().set("shadow", shadowC);
}

void GameSettings::ToggleTexture() {
  textureC = textureC + 1;
  if (textureC == 3) textureC = 0;
  SetLabel(textureStats, kTextureLabels[static_cast<size_t>(textureC)]);
  world().renderer().quality().texture_mip_limit = textureC;
  world().settings().set("texture", textureC);
}

void GameSettings::ToggleFrameRate() {
  fpsC = fpsC + 1;
  if (fpsC == 3) fpsC = 0;
  world().renderer().quality().target_frame_rate = kFrameRates[static_cast<size_t>(fpsC)];
  SetLabel(fpsStats, kFpsLabels[static_cast<size_t>(fpsC)]);
  world().settings().set("fps", fpsC);
}

// Missing, vibration is on: the store holds it only once the player switched it.
void GameSettings::ToggleVibration() {
  fr::Settings& store = world().settings();
  store.set("vibration", store.get("vibration", 1) == 0 ? 1 : 0);
  ShowVibration();
}

void GameSettings::ShowVibration() {
  SetLabel(vibrationStats, world().settings().get("vibration", 1) == 0 ? "Disabled" : "Enabled");
}

void GameSettings::SetResolution(int p) {
  for (const fr::Ref<fr::Image>& select : resolutionSelects) {
    if (select) select->color = fr::Color{0, 0, 0, 0};
  }
  // 30 percent is button 0 and 100 is button 7. A percentage without a button is still applied
  // below, just with nothing highlighted.
  const int index = p / 10 - 3;
  if (index >= 0 && static_cast<size_t>(index) < resolutionSelects.size() &&
      resolutionSelects[static_cast<size_t>(index)]) {
    resolutionSelects[static_cast<size_t>(index)]->color = fr::Color{1, 1, 1, 0.2f};
  }
  // The base size says what the percentage came to on the screen of the first run; the picture
  // is drawn at the percentage of the window there is now, whatever its shape (a phone turned
  // on its side, a resized window), so it is never stretched.
  const int width = static_cast<int>(static_cast<int64_t>(W) * p / 100);
  const int height = static_cast<int>(static_cast<int64_t>(H) * p / 100);
  world().renderer().set_render_scale(static_cast<float>(p) / 100);
  // With a stored screen of 1920 x 1080, 50 percent gives 960 x 540. This size is only recorded;
  // the renderer gets the fraction 0.5.
  currentResolution = fr::Vec2(static_cast<float>(width), static_cast<float>(height));
  world().settings().set("resolution", p);
}

void GameSettings::StartGame() {
  // Set until loadingStart clears it, so pressing again during the fade does not start a second
  // routine.
  if (b1) return;
  b1 = true;
  start_routine(loadingStart());
}

void GameSettings::OpenLink(const std::string& link) {
  TAVONUtility::OpenURL(world(), link);
}

void GameSettings::ExitGame() {
  world().app().quit();
}

fr::CanvasGroup* GameSettings::ChosenLoadingScreen() const {
  if (loadingC < 0 || static_cast<size_t>(loadingC) >= loadingScreens.size()) return nullptr;
  return loadingScreens[static_cast<size_t>(loadingC)].get();
}

void GameSettings::update() {
  if (!b1 || !menuGroup) return;
  const float dt = world().time().delta_time;
  // The step is a share of what is left, so alpha nears 0 without reaching it, hence the cut-off
  // below. At 60 frames a second dt * 17 is about 0.28, and a menu at 1 drops under 0.015 in 13
  // frames.
  menuGroup->alpha = fr::lerp(menuGroup->alpha, 0.0f, dt * 17);
  if (BGM) BGM->volume = menuGroup->alpha;
  if (menuGroup->alpha < 0.015f) {
    menuGroup->object().set_active(false);
    if (fr::CanvasGroup* screen = ChosenLoadingScreen()) {
      screen->alpha = fr::lerp(screen->alpha, 1.0f, dt * 7);
    }
  }
}

fr::Routine GameSettings::loadingStart() {
  // Set before the screen fades in, so that it can catch taps while the menu is still fading out.
  if (fr::CanvasGroup* screen = ChosenLoadingScreen()) screen->blocks_raycasts = true;
  b1 = true;
  if (ChosenLoadingScreen()) {
    co_await fr::wait_until([this] {
      fr::CanvasGroup* screen = ChosenLoadingScreen();
      return !screen || screen->alpha > 0.95f;
    });
    // The fade in update only nears 1, so the last step is made here, before b1 goes false and
    // update stops moving it.
    if (fr::CanvasGroup* screen = ChosenLoadingScreen()) screen->alpha = 1;
  } else {
    // With no loading screen, the signal is update switching the menu object off.
    co_await fr::wait_until([this] { return !menuGroup || !menuGroup->object().active_self(); });
  }
  b1 = false;
  co_await fr::wait_seconds(0.1f);
  world().load_scene(gameScene);
}

}  // namespace game

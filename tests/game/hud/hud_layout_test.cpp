// The HUD's touch controls on every screen a phone or a browser window gives: landscape from 4:3
// to 21:9, small and large, squarish and upright. Each control lies inside the screen, clear of
// the others and of the HUD's marks, stays big enough for a thumb, and is what a finger on its
// centre reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "tests/game/hud/hud_world.h"

namespace game::test {
namespace {

struct ScreenRect {
  fr::Vec2 min, max;
};

ScreenRect RectOf(HudWorld& h, const std::string& path) {
  const fr::GameObject* o = h.w->find_path("HUD/" + path);
  EXPECT_NE(o, nullptr) << path;
  const fr::UiRect* r = o ? o->get_component<fr::UiRect>() : nullptr;
  if (!r) return {};
  fr::Vec2 c[4];
  r->screen_corners(c);
  ScreenRect s{c[0], c[0]};
  for (const fr::Vec2& p : c) {
    s.min = glm::min(s.min, p);
    s.max = glm::max(s.max, p);
  }
  return s;
}

// Whether the two come closer than gap pixels (edges may touch at a gap of 0; a shared strip of
// less than a thousandth of a pixel does not count).
bool Crowd(const ScreenRect& a, const ScreenRect& b, float gap) {
  constexpr float kSlack = 1e-3f;
  return std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x) > kSlack - gap &&
         std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y) > kSlack - gap;
}

bool Inside(const ScreenRect& r, fr::Vec2 screen) {
  constexpr float kSlack = 1e-3f;
  return r.min.x >= -kSlack && r.min.y >= -kSlack && r.max.x <= screen.x + kSlack &&
         r.max.y <= screen.y + kSlack;
}

std::string Describe(const std::string& path, const ScreenRect& r) {
  return path + " [" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + "]-[" +
         std::to_string(r.max.x) + ", " + std::to_string(r.max.y) + "]";
}

struct Panel {
  const char* what;
  // The areas a finger works: sticks and buttons (the emote stick's label rides with it).
  std::vector<std::string> controls;
  // The buttons and sticks themselves, which a thumb must be able to hit.
  std::vector<std::string> targets;
  // What else shows: it must keep clear of the controls and of each other.
  std::vector<std::string> marks;
};

const Panel kPanels[] = {
    {"on foot",
     {"PlayerControls/MoveArea", "PlayerControls/JumpButton", "PlayerControls/RunButton",
      "PlayerControls/FightButton", "PlayerControls/DroneButton", "PlayerControls/EmoteStick",
      "PlayerControls/EmoteStick/Label", "PauseButton"},
     {"PlayerControls/JumpButton", "PlayerControls/RunButton", "PlayerControls/FightButton",
      "PlayerControls/DroneButton", "PlayerControls/EmoteStick"},
     {"Minimap", "DroneCallBack", "Hint"}},
    {"flying the drone",
     {"DroneControls/DroneMoveArea", "DroneControls/DroneUpButton", "DroneControls/DroneDownButton",
      "DroneControls/DroneButton", "PauseButton"},
     {"DroneControls/DroneUpButton", "DroneControls/DroneDownButton", "DroneControls/DroneButton"},
     {"Minimap", "DroneError", "DroneActive", "DroneControls/DroneLabel"}},
};

// The stick's background at rest sits inside the area that takes its finger.
const char* const kStickHomes[][2] = {
    {"PlayerControls/MoveArea/StickBase", "PlayerControls/MoveArea"},
    {"DroneControls/DroneMoveArea/StickBase", "DroneControls/DroneMoveArea"},
};

const fr::Vec2 kScreens[] = {
    // landscape: 4:3, 16:10, 16:9, phones of 19.5:9 and 20:9, 21:9 monitors, 32:9
    {720, 540},
    {1024, 768},
    {1280, 800},
    {1280, 720},
    {1920, 1080},
    {2340, 1080},
    {2400, 1080},
    {2560, 1080},
    {3440, 1440},
    {3840, 1080},
    // small
    {640, 360},
    {480, 270},
    {320, 180},
    // squarish browser windows
    {1000, 900},
    {800, 800},
    {900, 1000},
    // upright: tablets and phones
    {768, 1024},
    {540, 960},
    {360, 780},
    {1080, 2340},
    {1080, 2520}};

// A thumb needs a tenth of the screen's shorter side (about 7 mm on a phone), and a strip of
// a twenty-fifth of it between two controls so that it does not press both.
constexpr float kMinTargetShare = 0.1f;
constexpr float kMinGapShare = 0.04f;

TEST(HudLayout, ControlsLieInsideTheScreenClearOfEachOtherAndOfTheMarksAtEverySize) {
  HudWorld h;
  h.w->app().mobile = true;
  for (const fr::Vec2 screen : kScreens) {
    h.w->input().set_screen_size(screen);
    const std::string at = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
    for (const Panel& panel : kPanels) {
      const std::string where = at + ", " + panel.what + ": ";
      std::vector<std::string> all = panel.controls;
      all.insert(all.end(), panel.marks.begin(), panel.marks.end());
      const float shorter = std::min(screen.x, screen.y);
      for (size_t i = 0; i < all.size(); ++i) {
        const ScreenRect a = RectOf(h, all[i]);
        EXPECT_TRUE(Inside(a, screen)) << where << Describe(all[i], a) << " leaves the screen";
        for (size_t j = i + 1; j < all.size(); ++j) {
          // The stick and its label are one control.
          if (all[i] == "PlayerControls/EmoteStick" && all[j] == "PlayerControls/EmoteStick/Label")
            continue;
          const bool both_controls = i < panel.controls.size() && j < panel.controls.size();
          const float gap = both_controls ? kMinGapShare * shorter : 0;
          const ScreenRect b = RectOf(h, all[j]);
          EXPECT_FALSE(Crowd(a, b, gap)) << where << Describe(all[i], a) << " comes within " << gap
                                         << " of " << Describe(all[j], b);
        }
      }
      const float least = kMinTargetShare * shorter;
      for (const std::string& t : panel.targets) {
        const ScreenRect r = RectOf(h, t);
        EXPECT_GE(std::min(r.max.x - r.min.x, r.max.y - r.min.y), least)
            << where << Describe(t, r) << " is too small for a thumb";
      }
    }
    for (const auto& [stick, area] : kStickHomes) {
      const ScreenRect s = RectOf(h, stick);
      const ScreenRect a = RectOf(h, area);
      EXPECT_TRUE(s.min.x >= a.min.x && s.min.y >= a.min.y && s.max.x <= a.max.x &&
                  s.max.y <= a.max.y)
          << at << ": " << Describe(stick, s) << " rests outside " << Describe(area, a);
    }
  }
}

// The emote wheel, opened while the emote stick is held, lies inside the screen and leaves the
// emote stick, the buttons and the move stick's base in sight, at every size.
TEST(HudLayout, TheOpenEmoteWheelKeepsClearOfTheControls) {
  HudWorld h;
  h.w->app().mobile = true;
  h.w->find_path("HUD/EmoteWheel")->transform().set_local_scale(fr::vec3::one);
  const char* const kSeen[] = {
      "PlayerControls/EmoteStick",         "PlayerControls/EmoteStick/Label",
      "PlayerControls/JumpButton",         "PlayerControls/RunButton",
      "PlayerControls/FightButton",        "PlayerControls/DroneButton",
      "PlayerControls/MoveArea/StickBase", "Minimap"};
  for (const fr::Vec2 screen : kScreens) {
    h.w->input().set_screen_size(screen);
    const std::string at = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
    const ScreenRect wheel = RectOf(h, "EmoteWheel");
    EXPECT_TRUE(Inside(wheel, screen)) << at << ": " << Describe("EmoteWheel", wheel);
    for (const char* path : kSeen) {
      const ScreenRect r = RectOf(h, path);
      EXPECT_FALSE(Crowd(wheel, r, 0))
          << at << ": " << Describe("EmoteWheel", wheel) << " covers " << Describe(path, r);
    }
  }
}

// A finger on the middle of a control works that control, on foot and with the drone flown, at
// a wide, a 4:3 and an upright screen; with the drone flown the player's own controls take none.
TEST(HudLayout, AFingerOnTheMiddleOfEachControlReachesIt) {
  for (const fr::Vec2 screen : {fr::Vec2(2340, 1080), fr::Vec2(720, 540), fr::Vec2(540, 960)}) {
    for (const bool flying : {false, true}) {
      HudWorld h;
      h.w->app().mobile = true;
      h.w->input().set_screen_size(screen);
      h.drone->isActive = flying;
      h.w.run_for(0.5f);  // the control groups have swapped
      const Panel& panel = kPanels[flying ? 1 : 0];
      for (const std::string& path : panel.controls) {
        if (path == "PlayerControls/EmoteStick/Label") continue;
        const ScreenRect r = RectOf(h, path);
        std::vector<fr::GameObject*> hits;
        h.w->ui().raycast((r.min + r.max) * 0.5f, hits);
        const fr::GameObject* control = h.w->find_path("HUD/" + path);
        const bool reached =
            !hits.empty() && (hits.front() == control ||
                              hits.front()->transform().parent() == &control->transform());
        EXPECT_TRUE(reached) << screen.x << "x" << screen.y << ", " << panel.what << ": " << path
                             << " is covered by "
                             << (hits.empty() ? std::string("nothing") : hits.front()->name());
      }
      if (!flying) continue;
      // The player's controls, the emote stick with them, are out of reach while it flies.
      for (const std::string& path : kPanels[0].targets) {
        const ScreenRect r = RectOf(h, path);
        std::vector<fr::GameObject*> hits;
        h.w->ui().raycast((r.min + r.max) * 0.5f, hits);
        const fr::GameObject* control = h.w->find_path("HUD/" + path);
        EXPECT_TRUE(hits.empty() || hits.front() != control)
            << screen.x << "x" << screen.y << ": " << path << " still takes a finger";
      }
    }
  }
}

}  // namespace
}  // namespace game::test

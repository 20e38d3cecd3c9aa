// The touch controls in physical sizes on real phones, upright and turned, at the density each
// screen reports: every button and stick a thumb works is at least 48 dp (and 9 mm on a phone of
// common width), every label at least 12 dp, and the runner stands clear of the controls and of
// the hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render.h"
#include "platform/ui.h"
#include "tests/game/hud/hud_world.h"

namespace game::test {
namespace {

struct DensityPhone {
  float width, height;  // CSS pixels (dp)
  float ratio;          // device pixels per dp
};

// Upright and turned: a small Android phone, the common widths, and a large one.
const DensityPhone kPhones[] = {{360, 800, 2}, {800, 360, 2},      {390, 844, 3},
                                {844, 390, 3}, {412, 915, 2.625f}, {915, 412, 2.625f},
                                {430, 932, 3}, {932, 430, 3}};

constexpr float kMinTargetDp = 48;
constexpr float kMinTargetMm = 9;
constexpr float kMinLabelDp = 12;
constexpr float kMmPerInch = 25.4f;
// From this width of the shorter side on, the controls reach their full physical size; a
// narrower phone gets them as large as its screen lets the layout fit.
constexpr float kFullSizeFromDp = 385;

const char* const kTargets[] = {"PlayerControls/JumpButton",        "PlayerControls/RunButton",
                                "PlayerControls/FightButton",       "PlayerControls/DroneButton",
                                "DroneControls/DroneUpButton",      "DroneControls/DroneDownButton",
                                "DroneControls/DroneButton",        "PlayerControls/EmoteStick",
                                "PlayerControls/MoveArea/StickBase"};

// Screen pixels of an element's rectangle: width and height.
fr::Vec2 PixelSizeOf(fr::World& w, const std::string& path) {
  const fr::GameObject* o = w.find_path("HUD/" + path);
  EXPECT_NE(o, nullptr) << path;
  if (!o) return {0, 0};
  fr::Vec2 c[4];
  o->get_component<fr::UiRect>()->screen_corners(c);
  return {c[2].x - c[0].x, c[2].y - c[0].y};
}

void ShowDensityPhone(fr::World& w, const DensityPhone& p) {
  w.input().set_screen_size({p.width * p.ratio, p.height * p.ratio});
  w.input().set_screen_dpi(fr::Input::kDpPerInch * p.ratio);
}

TEST(HudDensity, ControlsAndLabelsKeepTheirPhysicalSizeOnEveryPhone) {
  HudWorld h;
  h.w->app().mobile = true;
  fr::World& w = *h.w;
  for (const DensityPhone& p : kPhones) {
    ShowDensityPhone(w, p);
    const std::string at = std::to_string(int(p.width)) + "x" + std::to_string(int(p.height)) +
                           " dp at " + std::to_string(p.ratio) + ": ";
    const float perDp = w.input().pixels_per_dp();
    const bool fullSize = std::min(p.width, p.height) >= kFullSizeFromDp;
    // The pause button is small, but a finger still hits it.
    const fr::Vec2 pause = PixelSizeOf(w, "PauseButton");
    EXPECT_GE(std::min(pause.x, pause.y) / perDp, kMinTargetDp) << at << "PauseButton";
    for (const char* path : kTargets) {
      const fr::Vec2 px = PixelSizeOf(w, path);
      const float side = std::min(px.x, px.y);
      EXPECT_GE(side / perDp, kMinTargetDp) << at << path;
      if (fullSize) {
        EXPECT_GE(side / w.input().screen_dpi() * kMmPerInch, kMinTargetMm) << at << path;
      }
    }
    for (const char* group : {"PlayerControls", "DroneControls"}) {
      std::vector<fr::Text*> labels;
      w.find_path(std::string("HUD/") + group)->get_components_in_children<fr::Text>(labels);
      ASSERT_FALSE(labels.empty());
      for (const fr::Text* t : labels) {
        const float dp = t->font_size * w.ui().scale(&t->object()) / perDp;
        EXPECT_GE(dp, kMinLabelDp) << at << t->object().path() << " \"" << t->text << "\"";
      }
    }
  }
}

// The runner's figure as drawn, in screen pixels: the box around its joints.
struct FigureBox {
  fr::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  void add(fr::Vec2 p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bool overlaps(const FigureBox& b) const {
    return std::min(hi.x, b.hi.x) > std::max(lo.x, b.lo.x) &&
           std::min(hi.y, b.hi.y) > std::max(lo.y, b.lo.y);
  }
};

TEST(HudDensity, TheRunnerStandsClearOfTheControlsUprightAndTurned) {
  for (const DensityPhone& p :
       {kPhones[2], kPhones[3], DensityPhone{540 / 1.25f, 1170 / 1.25f, 1.25f},
        DensityPhone{1170 / 1.25f, 540 / 1.25f, 1.25f}}) {
    fr::test::TestWorld w;
    w->app().mobile = true;
    w.feed_every_frame([&w, p](fr::Input&) { ShowDensityPhone(*w, p); });
    ShowDensityPhone(*w, p);
    w->scene_loader(*w, "city");
    w.run_for(1.5f);
    const std::string at = std::to_string(int(p.width)) + "x" + std::to_string(int(p.height));
    const fr::GameObject* main = w->main_camera();
    const fr::GameObject* player = w->find("Player");
    ASSERT_TRUE(main && player);
    const fr::Camera* cam = main->get_component<fr::Camera>();
    const fr::Vec2 screen = w->input().screen_size();
    const fr::Vec3 right = main->transform().right();
    FigureBox runner;
    const fr::Vec3 base = player->transform().position();
    for (float up : {0.05f, 0.5f, 1.0f, 1.5f, 1.8f}) {
      for (float side : {-0.25f, 0.25f}) {
        const fr::Vec3 v = cam->world_to_viewport_point(base + fr::Vec3(0, up, 0) + right * side,
                                                        screen.x / screen.y);
        runner.add({v.x * screen.x, v.y * screen.y});
      }
    }
    for (const char* path :
         {"PlayerControls/JumpButton", "PlayerControls/RunButton", "PlayerControls/FightButton",
          "PlayerControls/DroneButton", "PlayerControls/EmoteStick",
          "PlayerControls/MoveArea/StickBase", "PauseButton", "Hint"}) {
      const fr::GameObject* o = w->find_path(std::string("HUD/") + path);
      ASSERT_NE(o, nullptr);
      fr::Vec2 c[4];
      o->get_component<fr::UiRect>()->screen_corners(c);
      FigureBox b;
      for (const fr::Vec2& q : c)
        b.add(q);
      EXPECT_FALSE(runner.overlaps(b))
          << at << ": " << path << " covers the runner [" << runner.lo.x << ", " << runner.lo.y
          << "]-[" << runner.hi.x << ", " << runner.hi.y << "] with [" << b.lo.x << ", " << b.lo.y
          << "]-[" << b.hi.x << ", " << b.hi.y << "]";
    }
  }
}

}  // namespace
}  // namespace game::test

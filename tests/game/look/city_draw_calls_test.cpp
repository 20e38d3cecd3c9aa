// The city as it ships, drawn in a window with shadows and bloom: the draw calls of every pass
// from the views a player sees first and most (the start, the route, a roof, a guard, the intro's
// spraying) stay within what a phone affords. Counts, not times: the same scene and frames give the
// same figures. Needs a display (the test script gives one with xvfb-run); skipped without.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/runtime/runtime.h"
#include "engine/scene_io/scene_loader.h"
#include "platform/render.h"
#include "tests/engine/temp_dir.h"
#include "tests/game/city_run.h"

namespace game {
namespace {

constexpr int kDrawCallBudget = 60;

TEST(CityDrawCalls, EveryShownViewStaysWithinTheBudgetWithShadowsAndBloom) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
  struct View {
    const char* name;
    fr::Vec3 player;     // the camera rig starts behind and above
    bool intro = false;  // four seconds into the opening: the can, its spray, the graffiti
  };
  const View views[] = {
      {"start", {0, 3, -6}},          {"route", {2.15f, 3.1f, -5.5f}},
      {"roof", {2.15f, 5.1f, 10.8f}}, {"guard", {-6.5f, 0.1f, 12.5f}},
      {"intro", {0, 3, -6}, true},
  };
  fr::testing_support::TempDir dir;
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    nlohmann::json city = test::ShippedCity();
    for (nlohmann::json& o : city["objects"]) {
      if (o.value("name", "") == "Player") o["position"] = {v.player.x, v.player.y, v.player.z};
      if (o.value("template", "") == "templates/camera_rig.json") {
        o["position"] = {v.player.x, v.player.y + 1.5f, v.player.z - 3};
      }
    }
    const std::string scene = dir.file(std::string(v.name) + ".json");
    std::ofstream(scene) << city.dump();
    fr::RuntimeOptions o;
    o.headless = false;
    o.hidden_window = true;
    // Every pass draws the same calls at any size of window (the targets' sizes follow it, their
    // number does not); a quarter of the pixels is a quarter of the software rasteriser's work.
    o.width = 640;
    o.height = 360;
    o.data_dir = "-";
    o.seed = 1;
    std::unique_ptr<fr::World> w = fr::make_world(o);
    w->app().skip_intro = !v.intro;
    fr::load_scene_file(*w, scene);
    const fr::QualitySettings& q = w->renderer().quality();
    ASSERT_NE(q.shadows, fr::ShadowMode::off);
    ASSERT_TRUE(q.bloom);
    for (int f = 0; f < (v.intro ? 40 : 30); ++f)
      w->step(v.intro ? 0.1f : 1.0f / 60.0f);
    const fr::RenderStats& s = w->renderer().stats();
    const fr::PassDrawCalls& p = s.passes;
    EXPECT_LE(s.draw_calls, kDrawCallBudget)
        << "shadows " << p.shadows << ", minimap " << p.texture_views << ", view " << p.screen_view
        << ", effects " << p.effects << ", ui " << p.ui;
    EXPECT_EQ(s.draw_calls, p.total());
    // Every pass is really drawn: the figures are not those of a frame without shadows, bloom,
    // minimap or HUD.
    EXPECT_GT(p.shadows, 0);
    EXPECT_GT(p.texture_views, 0);
    EXPECT_GT(p.screen_view, 0);
    EXPECT_GT(p.effects, 1);
    EXPECT_GT(p.ui, 0);
  }
}

}  // namespace
}  // namespace game

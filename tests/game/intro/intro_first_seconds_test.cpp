// The opening's first seconds as a player sees them: nothing of free play shows before the first
// shot (the screen stays covered and the touch controls hidden), the shots show the runner and the
// graffiti with nothing of the set in between, and the cinematic bars leave the minimap whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "tests/game/intro/intro_world.h"

namespace game {
namespace {

// Whether the segment from a to b passes through the axis-aligned box.
bool Crosses(fr::Vec3 a, fr::Vec3 b, fr::Vec3 centre, fr::Vec3 half) {
  // The range t0 to t1 is the part of the segment, as a fraction of the way from a to b, that lies
  // between the box's faces on each axis handled so far. With a.x = 0, b.x = 10, centre 5 and half
  // 1, the x axis narrows it to 0.4 to 0.6.
  float t0 = 0, t1 = 1;
  for (int i = 0; i < 3; ++i) {
    const float d = b[i] - a[i];
    const float lo = centre[i] - half[i] - a[i], hi = centre[i] + half[i] - a[i];
    // Along an axis the segment hardly moves on, dividing by d would blow up. It either misses the
    // box outright or leaves the range as it is.
    if (std::fabs(d) < 1e-6f) {
      if (lo > 0 || hi < 0) return false;
      continue;
    }
    const float u = lo / d, v = hi / d;
    // A negative d makes u the exit and v the entry, so min and max put them in order.
    t0 = std::max(t0, std::min(u, v));
    t1 = std::min(t1, std::max(u, v));
    if (t0 > t1) return false;
  }
  // A segment that only touches a face, or lies wholly inside the box, counts as crossing.
  return true;
}

// The walk starts at the object itself, so an object bearing the name counts too.
bool Under(const fr::GameObject& o, const char* name) {
  for (const fr::Transform* t = &o.transform(); t; t = t->parent()) {
    if (t->object().name() == name) return true;
  }
  return false;
}

TEST(IntroFirstSeconds, TheScreenStaysCoveredAndTheControlsHiddenUntilTheFirstShot) {
  test::IntroWorld iw;
  fr::GameObject& holder = iw.object("CameraRig/IntroHolder");
  fr::CanvasGroup* fader = iw.object("HUD/Fader").get_component<fr::CanvasGroup>();
  fr::GameObject& controls = iw.object("HUD/PlayerControls");
  int frames = 0;
  while (frames < 60) {
    iw.w.step();
    ++frames;
    // The holder losing its parent marks the first shot. Leaving here keeps that frame out of the
    // checks below, which hold only before it.
    if (!holder.transform().parent()) break;
    EXPECT_GE(fader->alpha, 0.999f) << "frame " << frames << " shows free play";
    EXPECT_FALSE(controls.active_in_hierarchy()) << "frame " << frames;
  }
  ASSERT_LT(frames, 60) << "the first shot never came";
  // From the first shot on, the cover fades and the shot shows.
  iw.w.run_for(1.5f);
  EXPECT_LT(fader->alpha, 0.01f);
}

TEST(IntroFirstSeconds, TheShotsShowTheRunnerAndTheGraffitiWithNothingOfTheSetBetween) {
  test::IntroWorld iw([](test::IntroWorld& w) { w.world().settings().set("shadow", 3); });
  fr::World& w = iw.world();
  fr::GameObject& holder = iw.object("CameraRig/IntroHolder");
  const fr::Vec3 graffiti = iw.object("Intro/Graffiti").transform().position();
  ASSERT_TRUE(iw.step_until([&] { return !holder.transform().parent(); }, 2));
  int shots = 0;
  while (!holder.transform().parent() && shots < 60) {
    const fr::GameObject* main = w.main_camera();
    ASSERT_NE(main, nullptr);
    const fr::Camera* camera = main->get_component<fr::Camera>();
    const fr::Vec3 eye = main->transform().position();
    const fr::Vec3 forward = main->transform().forward();
    // The picture is wider than tall, so a target within half the vertical angle of the forward
    // direction is in view whichever way it is off centre.
    const float halfView = camera->vertical_fov(16.0f / 9.0f) / 2;
    const fr::Vec3 runner = iw.pc->transform().position() + fr::Vec3(0, 1.2f, 0);
    for (const fr::Vec3 target : {runner, graffiti}) {
      const fr::Vec3 to = target - eye;
      // Rounding can push the cosine just past 1, where acos gives NaN and the comparison would
      // fail.
      const float off = std::acos(std::clamp(fr::dot(forward, to) / fr::length(to), -1.0f, 1.0f));
      EXPECT_LT(off, halfView) << "out of the picture at " << w.time().time << " s";
      for (fr::MeshRenderer* r : w.find_components<fr::MeshRenderer>()) {
        const fr::GameObject& o = r->object();
        // The runner's own parts and the painted wall are where the sight lines end, so they
        // cannot count as obstacles.
        if (r->mesh() != "box" || Under(o, "Player") || o.name() == "GraffitiWall") continue;
        EXPECT_FALSE(Crosses(eye, target, r->bounds_center(), r->bounds_extents()))
            << o.path() << " stands in the shot at " << w.time().time << " s";
      }
    }
    ++shots;
    iw.w.step(10);
  }
  // Guards against a loop that ends early and checks next to nothing: samples are ten frames
  // apart, so this asks for over 200 frames of shots.
  EXPECT_GT(shots, 20);
}

// The screen rectangle of a UI element: lowest and highest corner.
void ScreenBox(fr::World& w, const char* path, fr::Vec2& lo, fr::Vec2& hi) {
  fr::Vec2 c[4];
  w.find_path(path)->get_component<fr::UiRect>()->screen_corners(c);
  lo = hi = c[0];
  for (const fr::Vec2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
}

TEST(IntroFirstSeconds, TheCinematicBarLeavesTheMinimapWholeOnEveryShape) {
  for (const fr::Vec2 screen :
       {fr::Vec2(1280, 720), fr::Vec2(540, 1170), fr::Vec2(1170, 540), fr::Vec2(1024, 768)}) {
    fr::test::TestWorld w;
    w->app().skip_intro = false;
    w.feed_every_frame([=](fr::Input& in) { in.set_screen_size(screen); });
    w->scene_loader(*w, "city");
    w.run_for(2);
    const std::string at = std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
    const PlayerCamera* cam = w->find_component<PlayerCamera>();
    ASSERT_TRUE(cam && cam->cineMode) << at;
    const fr::GameObject* map = w->find_path("HUD/Minimap");
    ASSERT_NE(map, nullptr);
    // A hidden minimap has nothing to be covered, so such a shape is passed over.
    if (!map->active_in_hierarchy()) continue;
    fr::Vec2 barLo, barHi, mapLo, mapHi;
    ScreenBox(*w, "HUD/UpperBarHolder/UpperBar", barLo, barHi);
    ScreenBox(*w, "HUD/Minimap", mapLo, mapHi);
    // Screen y grows upwards: the map's top edge may pass the bar's lower edge by half a pixel at
    // most. With the bar starting at 650, a top at 650.4 passes and 651 fails.
    EXPECT_LE(mapHi.y, barLo.y + 0.5f) << at << ": the bar covers the minimap";
  }
}

}  // namespace
}  // namespace game

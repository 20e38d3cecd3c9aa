// The cost of drawing one frame at 1280 x 720: a street of 200 crates in four materials and a
// 20-part mannequin, lit by the sun with soft cascaded shadows, bloom on. `gl` draws into a real
// window (run it under xvfb-run), with and without shadows and bloom; `null` is the headless
// backend, which only plans the frame; `city` is the start view of the default level with its
// minimap and HUD, standing still past the start-up glide. Under Xvfb the GL driver is Mesa's
// llvmpipe, which rasterises on the CPU and does the vertex work on the drawing thread;
// GALLIUM_NOOP=1 swaps in Mesa's no-op driver, leaving the cost of the renderer and the GL calls
// alone.
//
// Counters per frame: plan_ms is the renderer's own work of culling and batching; draw_cpu_ms the
// drawing thread's CPU time for planning and submitting (with the driver's work on that thread);
// draw_wall_ms the same in wall time, with the waits for the driver's rasteriser threads;
// draw_calls every draw command (shadows, scene, effects, UI), then by pass (shadow_calls,
// texture_view_calls, screen_view_calls, effect_calls, ui_calls); allocs_per_frame the heap
// allocations of a whole steady frame.
// FREERUN_BENCH_SCREENSHOT=file.png saves the last frame drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/alloc_counter.h"
#include "engine/render/install.h"
#include "engine/render/render_service.h"
#include "engine/runtime/runtime.h"
#include "game/game_types.h"
#include "platform/render.h"

namespace {

using fr::GameObject;
using fr::Material;
using fr::MeshRenderer;
using fr::Vec3;

GameObject& part(fr::World& w, const char* mesh, Vec3 at, Vec3 scale, Material* m,
                 fr::Transform* parent = nullptr) {
  GameObject& o = w.create_object(mesh, parent);
  o.transform().set_local_position(at);
  o.transform().set_local_scale(scale);
  MeshRenderer& r = o.add_component<MeshRenderer>();
  r.set_mesh(mesh);
  r.set_shared_material(m);
  return o;
}

void build_scene(fr::World& w) {
  auto material = [&](const char* path) {
    return static_cast<Material*>(w.asset("material", path));
  };
  GameObject& cam = w.create_object("Main Camera");
  cam.set_tag("MainCamera");
  cam.transform().set_position({0, 3.5f, -9});
  cam.transform().look_at({0, 1.2f, 6});
  fr::Camera& camera = cam.add_component<fr::Camera>();
  camera.field_of_view = 55;
  camera.sky = true;  // the city's sky and fog
  camera.fog_distance = 95;
  cam.add_component<fr::Bloom>();
  GameObject& sun = w.create_object("Sun");
  sun.transform().set_euler_angles({45, -35, 0});
  sun.add_component<fr::Light>();

  part(w, "plane", {0, 0, 20}, {8, 1, 8}, material("materials/city_asphalt.json"))
      .get_component<MeshRenderer>()
      ->cast_shadows = false;  // the ground throws no shadow
  Material* crates[4] = {
      material("materials/city_wood.json"), material("materials/city_metal.json"),
      material("materials/city_brick.json"), material("materials/city_concrete.json")};
  for (int i = 0; i < 200; ++i) {
    const int row = i / 20, col = i % 20;
    const float side = row % 2 ? 1.0f : -1.0f;
    const float size = 0.6f + 0.1f * static_cast<float>((i * 7) % 5);
    part(w, "box",
         {side * (3.0f + static_cast<float>(row / 2) * 1.6f), size * 0.5f,
          static_cast<float>(col) * 2.2f - 4},
         {size, size, size}, crates[i % 4]);
  }

  // A mannequin of 20 parts in two materials, standing in the street.
  Material* skin = material("materials/player.json");
  Material* cloth = material("materials/city_dark.json");
  GameObject& body = w.create_object("Mannequin");
  fr::Transform* root = &body.transform();
  part(w, "capsule", {0, 1.0f, 0}, {0.32f, 0.16f, 0.22f}, cloth, root);   // hips
  part(w, "capsule", {0, 1.25f, 0}, {0.34f, 0.18f, 0.22f}, cloth, root);  // spine
  part(w, "capsule", {0, 1.45f, 0}, {0.4f, 0.2f, 0.25f}, cloth, root);    // chest
  part(w, "cylinder", {0, 1.62f, 0}, {0.1f, 0.06f, 0.1f}, skin, root);    // neck
  part(w, "sphere", {0, 1.78f, 0}, {0.22f, 0.25f, 0.24f}, skin, root);    // head
  for (float s : {-1.0f, 1.0f}) {
    part(w, "sphere", {s * 0.22f, 1.52f, 0}, {0.12f, 0.12f, 0.12f}, cloth, root);   // shoulder
    part(w, "capsule", {s * 0.27f, 1.35f, 0}, {0.09f, 0.14f, 0.09f}, cloth, root);  // upper arm
    part(w, "capsule", {s * 0.29f, 1.1f, 0}, {0.08f, 0.13f, 0.08f}, skin, root);    // forearm
    part(w, "sphere", {s * 0.3f, 0.93f, 0}, {0.08f, 0.1f, 0.05f}, skin, root);      // hand
    part(w, "capsule", {s * 0.1f, 0.72f, 0}, {0.13f, 0.22f, 0.13f}, cloth, root);   // thigh
    part(w, "capsule", {s * 0.1f, 0.32f, 0}, {0.11f, 0.2f, 0.11f}, cloth, root);    // shin
    part(w, "box", {s * 0.1f, 0.05f, 0.05f}, {0.1f, 0.08f, 0.24f}, cloth, root);    // foot
  }
  part(w, "box", {0, 1.78f, 0.11f}, {0.12f, 0.06f, 0.03f}, cloth, root);  // visor
  body.transform().set_position({0, 0, 2});
}

enum class Scene { street, city };

void BM_RenderFrame(benchmark::State& state, bool window, bool effects, Scene scene) {
  fr::RuntimeOptions o;
  o.data_dir = "-";
  o.headless = !window;
  o.hidden_window = true;
  o.width = 1280;
  o.height = 720;
  std::unique_ptr<fr::World> world;
  try {
    world = fr::make_world(o);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  fr::World& w = *world;
  // The headless backend plans only when asked: the null variant measures that planning.
  dynamic_cast<fr::RenderService&>(w.renderer()).set_plans_frames(true);
  if (scene == Scene::city) {
    fr::register_game_types();
    w.app().skip_intro = true;
    w.scene_loader(w, "city");
  } else {
    build_scene(w);
  }
  w.renderer().quality().target_frame_rate = -1;  // measure, do not pace
  if (!effects) {
    w.renderer().quality().shadows = fr::ShadowMode::off;
    w.renderer().quality().bloom = false;
  }
  for (int i = 0; i < (scene == Scene::city ? 90 : 10); ++i)
    w.step(1.0f / 60.0f);

  double plan_ms = 0, cpu_ms = 0, wall_ms = 0;
  const long long before = fr::bench::allocations();
  for (auto _ : state) {
    w.step(1.0f / 60.0f);
    const fr::RenderStats& s = w.renderer().stats();
    plan_ms += s.plan_ms;
    cpu_ms += s.cpu_ms;
    wall_ms += s.wall_ms;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["plan_ms"] = plan_ms / frames;
  state.counters["draw_cpu_ms"] = cpu_ms / frames;
  state.counters["draw_wall_ms"] = wall_ms / frames;
  const fr::RenderStats& last = w.renderer().stats();
  state.counters["draw_calls"] = last.draw_calls;
  state.counters["shadow_calls"] = last.passes.shadows;
  state.counters["texture_view_calls"] = last.passes.texture_views;
  state.counters["screen_view_calls"] = last.passes.screen_view;
  state.counters["effect_calls"] = last.passes.effects;
  state.counters["ui_calls"] = last.passes.ui;
  state.counters["instances"] = last.instances;
  state.counters["allocs_per_frame"] =
      static_cast<double>(fr::bench::allocations() - before) / frames;
  if (const char* shot = std::getenv("FREERUN_BENCH_SCREENSHOT"); shot && window) {
    fr::save_screenshot(w, shot);
  }
}

BENCHMARK_CAPTURE(BM_RenderFrame, gl, true, true, Scene::street)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_RenderFrame, gl_without_shadows_and_bloom, true, false, Scene::street)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK_CAPTURE(BM_RenderFrame, null, false, true, Scene::street)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderFrame, city, true, true, Scene::city)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

}  // namespace

BENCHMARK_MAIN();

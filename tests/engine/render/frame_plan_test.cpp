/*
 * Checks the frame plan that the renderer builds from a world: which objects are drawn, how they
 * are grouped into batches, and what shadows, views, bloom and resolution result. A fixture fills
 * a world with a known scene and steps it once, so a test can read the plan at once. Tests that
 * change the scene or the quality settings step again before they read, because the expected
 * numbers describe the last step. Most expectations are exact counts derived from that scene, so
 * changing the fixture's objects or materials changes the numbers in many tests.
 */
#include <gtest/gtest.h>

#include "engine/render/frame_plan.h"
#include "platform/log.h"
#include "platform/render.h"
#include "tests/engine/render/render_fixture.h"

namespace fr {
namespace {

// A street of 200 crates in two materials and a mannequin of 20 parts, seen by the main camera
// and lit by the sun.
class Planning : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& cam = w->create_object("Main Camera");
    cam.set_tag("MainCamera");
    cam.transform().set_position({0, 20, -40});
    cam.transform().look_at({0, 0, 0});
    camera = &cam.add_component<Camera>();
    GameObject& sun = w->create_object("Sun");
    sun.transform().set_euler_angles({50, 30, 0});
    light = &sun.add_component<Light>();
    for (int i = 0; i < 200; ++i) {
      // Column and row come from the index: crate 27 has i % 20 = 7 and i / 20 = 1, so it stands
      // at x = -3, z = -4. Odd indices take wood and even ones metal, 100 of each, a split the
      // colour counts rely on.
      MeshRenderer& r = add(
          "crate", "box", {static_cast<float>(i % 20) - 10, 0.5f, static_cast<float>(i / 20) - 5});
      r.set_shared_material(i % 2 ? &wood : &metal);
    }
    const char* parts[3] = {"capsule", "sphere", "box"};
    for (int i = 0; i < 20; ++i) {
      // Gives 10 capsules, 6 spheres and 4 boxes. The boxes share the crates' mesh but not their
      // material, so they form a batch of their own when batching goes by material and join the
      // crates when it goes by mesh alone.
      add("part",
          parts[i < 10   ? 0
                : i < 16 ? 1
                         : 2],
          {0, 1 + 0.05f * static_cast<float>(i), 8})
          .set_shared_material(&skin);
    }
    w.step();
  }

  // Leaves the material unset and returns the renderer, so the caller can chain the material or
  // reach the object. The new object enters the plan with the caller's next step.
  MeshRenderer& add(const char* name, const char* mesh, Vec3 at) {
    GameObject& o = w->create_object(name);
    o.transform().set_position(at);
    o.transform().set_local_scale({0.8f, 0.8f, 0.8f});
    MeshRenderer& r = o.add_component<MeshRenderer>();
    r.set_mesh(mesh);
    return r;
  }

  // A camera looking straight down onto the street, drawing into the texture "minimap".
  Camera& add_minimap(float half_height) {
    GameObject& map = w->create_object("Minimap");
    map.transform().set_position({0, 50, 0});
    map.transform().set_euler_angles({90, 0, 0});
    Camera& minimap = map.add_component<Camera>();
    minimap.target_texture = "minimap";
    minimap.orthographic = true;
    minimap.orthographic_size = half_height;
    return minimap;
  }

  // With the rate at 0 the burst is the only source of particles, so a test can expect exactly the
  // number it passed. The rate and burst are set before play for that reason.
  ParticleSystem& add_smoke_burst(int particles) {
    ParticleSystem& p = w->create_object("smoke").add_component<ParticleSystem>();
    p.clear();
    p.burst = particles;
    p.rate = 0;
    p.play();
    return p;
  }

  // The screen's view is the last one in the plan, after the views that draw into textures. The
  // result refers into the plan, so tests call this again after a step.
  const ViewPlan& screen_view() {
    const FramePlan& p = w.plan();
    EXPECT_TRUE(p.has_screen_view());
    return p.views[p.view_count - 1];
  }

  test::RenderWorld w;
  Camera* camera = nullptr;
  Light* light = nullptr;
  Material wood{"standard"}, metal{"standard"}, skin{"standard"};
};

TEST_F(Planning, SameMeshAndMaterialShareOneInstancedDraw) {
  const ViewPlan& v = screen_view();
  EXPECT_EQ(v.opaque.size(), 5u);  // crates x 2 materials, capsule, sphere and box of the mannequin
  EXPECT_TRUE(v.transparent.empty());
  EXPECT_EQ(w.plan().scene_instances(), 220);
  // The shadow pass needs no materials: one draw per mesh in each cascade that holds it.
  const SunPlan& sun = w.plan().sun;
  for (int c = 0; c < sun.cascade_count; ++c)
    EXPECT_LE(sun.cascades[c].count, 3u);
  // The total is the 5 opaque batches plus one draw per caster batch. A mesh held by several
  // cascades adds a draw for each, while the instance count below stays at 220 because shadow
  // draws are not counted in it.
  EXPECT_EQ(w->renderer().stats().draw_calls, 5 + static_cast<int>(sun.casters.size()));
  EXPECT_EQ(w->renderer().stats().instances, 220);
  int crates = 0;
  for (const DrawBatch& b : v.opaque) {
    if (b.material == &wood || b.material == &metal) crates += static_cast<int>(b.count);
  }
  EXPECT_EQ(crates, 200);
}

TEST_F(Planning, WhatTheCameraCannotSeeIsLeftOut) {
  // The camera stands at z = -40 and looks towards the origin, so z = -80 is behind it. The next
  // two boxes stand in full view, which leaves the layer mask and the inactive state as the only
  // reasons to skip them.
  add("behind", "box", {0, 20, -80}).set_shared_material(&wood);
  GameObject& hidden_layer = add("ui layer", "box", {0, 0, 0}).object();
  hidden_layer.set_layer(5);
  camera->culling_mask.bits &= ~(1u << 5);
  GameObject& off = add("switched off", "box", {0, 0, 0}).object();
  off.set_active(false);
  w.step();
  EXPECT_EQ(w.plan().scene_instances(), 220);
  off.set_active(true);
  w.step();
  // Only the reactivated box is added; the ones behind the camera and on the masked layer stay
  // out.
  EXPECT_EQ(w.plan().scene_instances(), 221);
  w->destroy(off);
  w.step();
  EXPECT_EQ(w.plan().scene_instances(), 220);
}

TEST_F(Planning, TransparencyMovesMaterialsOutOfTheOpaquePassAndOutOfTheShadows) {
  skin.set_float("_Transparency", 50);
  w.step();
  // The mannequin's one material spans three meshes, so three batches move over and the two crate
  // batches remain. Its parts also stop casting, which leaves only boxes among the casters.
  EXPECT_EQ(screen_view().transparent.size(), 3u);
  EXPECT_EQ(screen_view().opaque.size(), 2u);
  for (const DrawBatch& b : w.plan().sun.casters)
    EXPECT_EQ(b.mesh->name, std::string("box"));
  // At 100 the parts are dropped altogether instead of being drawn invisibly: 220 - 20 = 200.
  skin.set_float("_Transparency", 100);
  w.step();
  EXPECT_TRUE(screen_view().transparent.empty());
  EXPECT_EQ(w.plan().scene_instances(), 200);
}

TEST_F(Planning, ShadowsFollowTheQualitySettingsAndTheLight) {
  struct Case {
    const char* name;
    ShadowMode quality;
    float distance;
    LightShadows light;
    ShadowMode expected;
  };
  // The weaker of the quality setting and the light's own setting wins, and a shadow distance of 0
  // turns shadows off whatever both say. Each case sets all three inputs, so none depends on the
  // case before it.
  const Case cases[] = {
      {"soft", ShadowMode::soft, 200, LightShadows::soft, ShadowMode::soft},
      {"hard light", ShadowMode::soft, 200, LightShadows::hard, ShadowMode::hard},
      {"hard quality", ShadowMode::hard, 200, LightShadows::soft, ShadowMode::hard},
      {"off", ShadowMode::off, 200, LightShadows::soft, ShadowMode::off},
      {"no distance", ShadowMode::soft, 0, LightShadows::soft, ShadowMode::off},
      {"light without", ShadowMode::soft, 200, LightShadows::none, ShadowMode::off},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->renderer().quality().shadows = c.quality;
    w->renderer().quality().shadow_distance = c.distance;
    light->shadows = c.light;
    w.step();
    EXPECT_EQ(w.plan().sun.shadows, c.expected);
    EXPECT_EQ(w.plan().sun.casters.empty(), c.expected == ShadowMode::off);
  }
}

TEST_F(Planning, ShadowResolutionLevels) {
  const int sizes[] = {512, 1024, 2048, 4096};
  for (int level = 0; level < 4; ++level) {
    w->renderer().quality().shadow_resolution = level;
    w.step();
    // Each level doubles the side of the map: 512 shifted left by level 2 is 2048.
    EXPECT_EQ(w.plan().sun.shadow_map_size, sizes[level]);
  }
}

TEST_F(Planning, ShadowCascadesCoverTheViewUpToTheShadowDistanceFinestFirst) {
  w->renderer().quality().shadow_distance = 60;
  w.step();
  const SunPlan& sun = w.plan().sun;
  ASSERT_EQ(sun.cascade_count, kMaxCascades);
  // The last cascade must end exactly at the shadow distance. The sample points below have view
  // depths of about 40 to 51, so all lie within the 60.
  EXPECT_FLOAT_EQ(sun.cascades[kMaxCascades - 1].far, 60);
  for (int c = 1; c < sun.cascade_count; ++c) {
    EXPECT_GT(sun.cascades[c].far, sun.cascades[c - 1].far);
    EXPECT_GT(sun.cascades[c].texel, sun.cascades[c - 1].texel);
  }
  // Every point of the street lies in the cascade its view depth picks.
  const Transform& cam = camera->transform();
  for (Vec3 p : {Vec3(0, 0, 0), Vec3(9, 0.5f, 4), Vec3(-9, 0.5f, -4), Vec3(0, 1, 8)}) {
    const float depth = glm::dot(p - cam.position(), cam.forward());
    int c = 0;
    // Stops at the last cascade, so the index stays in range even for a depth beyond its far end.
    while (c < sun.cascade_count - 1 && depth > sun.cascades[c].far)
      ++c;
    const Vec4 clip = sun.cascades[c].matrix * Vec4(p, 1);
    EXPECT_LT(std::abs(clip.x / clip.w), 1.0f);
    EXPECT_LT(std::abs(clip.y / clip.w), 1.0f);
    EXPECT_LT(std::abs(clip.z / clip.w), 1.0f);
  }
}

TEST_F(Planning, TheMainCameraDrawsTheScreenAndATargetCameraItsTexture) {
  GameObject& other = w->create_object("Other");
  other.add_component<Camera>().depth = 5;  // not tagged: not the main camera
  add_minimap(20).target_texture_size = {256, 128};
  w.step();
  const FramePlan& p = w.plan();
  // Two views for three cameras: the untagged one gets none while the tagged one is enabled,
  // despite its depth of 5. Once the main camera is disabled, the untagged one takes over the
  // screen although main_camera returns null.
  ASSERT_EQ(p.view_count, 2u);
  EXPECT_EQ(p.views[0].target, "minimap");
  EXPECT_EQ(p.views[0].size, (Resolution{256, 128}));
  EXPECT_GT(p.views[0].opaque.size(), 0u);
  EXPECT_EQ(p.views[1].camera, camera);
  EXPECT_EQ(main_camera(*w), camera);
  camera->set_enabled(false);
  w.step();
  EXPECT_EQ(main_camera(*w), nullptr);
  EXPECT_EQ(w.plan().views[w.plan().view_count - 1].camera, other.get_component<Camera>());
}

TEST_F(Planning, AFlatColouredViewBatchesByMeshAloneWithEachMaterialsColourPerInstance) {
  wood.set_color({1, 0, 0, 1});
  metal.set_color({0, 0, 1, 1});
  Material glass{"standard"};
  glass.set_float("_Transparency", 50);
  add("window", "box", {0, 0.5f, 0}).set_shared_material(&glass);
  add_smoke_burst(4);
  Camera& minimap = add_minimap(30);
  minimap.flat_colors = true;
  w.step();
  const FramePlan& p = w.plan();
  ASSERT_EQ(p.view_count, 2u);
  const ViewPlan& flat = p.views[0];
  EXPECT_TRUE(flat.flat);
  // Box (crates in both materials and the mannequin's boxes), capsule, sphere; no glass.
  ASSERT_EQ(flat.opaque.size(), 3u);
  EXPECT_TRUE(flat.transparent.empty());
  EXPECT_TRUE(flat.particles.empty());
  EXPECT_FALSE(screen_view().particles.empty());
  int red = 0, blue = 0, instances = 0;
  for (const DrawBatch& b : flat.opaque) {
    EXPECT_EQ(b.material, nullptr);
    instances += static_cast<int>(b.count);
    for (uint32_t i = b.first; i < b.first + b.count; ++i) {
      // A flat batch has no material, so the colour travels with the instance in the otherwise
      // spare w components of the normal columns: red, green, blue in that order.
      const Vec3 c(p.instances[i].normal_cols[0].w, p.instances[i].normal_cols[1].w,
                   p.instances[i].normal_cols[2].w);
      red += c == Vec3(1, 0, 0);
      blue += c == Vec3(0, 0, 1);
    }
  }
  // The window is left out, so this is the 200 crates and 20 parts. The parts keep their own
  // colour and count as neither red nor blue.
  EXPECT_EQ(instances, 220);
  EXPECT_EQ(red, 100);
  EXPECT_EQ(blue, 100);
  // The same camera without flat colours batches by material again.
  minimap.flat_colors = false;
  w.step();
  EXPECT_EQ(w.plan().views[0].opaque.size(), 5u);
  EXPECT_EQ(w.plan().views[0].transparent.size(), 1u);
}

TEST_F(Planning, BloomFollowsTheCamerasEffectAndTheQualitySwitch) {
  Bloom& bloom = camera->object().add_component<Bloom>();
  w.step();
  EXPECT_TRUE(screen_view().bloom);
  bloom.set_enabled(false);
  w.step();
  EXPECT_FALSE(screen_view().bloom);
  // The effect is switched on again first, so that the quality switch alone can explain the
  // missing bloom.
  bloom.set_enabled(true);
  w->renderer().quality().bloom = false;
  w.step();
  EXPECT_FALSE(screen_view().bloom);
}

TEST_F(Planning, ParticlesAreOneBatchPerEffect) {
  add_smoke_burst(12);
  w.step();
  ASSERT_EQ(screen_view().particles.size(), 1u);
  EXPECT_EQ(screen_view().particles[0].count, 12u);
  EXPECT_EQ(w.plan().particle_instances.size(), 12u);
}

// The drawn size is the screen's at the render scale, whatever shape the screen takes later: a
// size fixed once would stretch the picture when the window is resized or the phone turned.
TEST_F(Planning, TheResolutionIsTheScreensAtTheRenderScale) {
  Renderer& r = w->renderer();
  w->input().set_screen_size({2340, 1080});
  EXPECT_EQ(r.resolution(), r.screen_size());
  r.set_render_scale(0.5f);
  w.step();
  EXPECT_EQ(r.resolution(), (Resolution{1170, 540}));
  EXPECT_EQ(screen_view().size, (Resolution{1170, 540}));
  w->input().set_screen_size({1080, 2340});  // turned upright
  w.step();
  EXPECT_EQ(r.screen_size(), (Resolution{1080, 2340}));
  EXPECT_EQ(screen_view().size, (Resolution{540, 1170}));
  r.set_render_scale(0.7f);  // no float rounding below the whole pixel: 1080 * 0.7 is 756
  EXPECT_EQ(r.resolution(), (Resolution{756, 1638}));
  r.set_render_scale(0);
  // Each side is limited on its own, from 16 to 8192. A scale of 10 would ask for 10800 by 23400,
  // and both sides end at 8192, so the screen's shape is not kept at the limits.
  EXPECT_EQ(r.resolution(), (Resolution{16, 16}));
  r.set_render_scale(10);
  EXPECT_EQ(r.resolution(), (Resolution{8192, 8192}));
}

TEST(PlanningWithoutCamera, NothingIsDrawnAndNothingBreaks) {
  test::RenderWorld w;
  w->create_object("crate").add_component<MeshRenderer>();
  w.step();
  EXPECT_FALSE(w.plan().has_screen_view());
  EXPECT_EQ(w->renderer().stats().draw_calls, 0);
  EXPECT_TRUE(w->renderer().headless());
  // The capture has to exist before the call, since it is what the refusal's message is looked up
  // in.
  LogCapture log;
  EXPECT_FALSE(save_screenshot(*w, "shot.png"));
  EXPECT_TRUE(log.contains("headless"));
}

}  // namespace
}  // namespace fr

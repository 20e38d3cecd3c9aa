// Draws a small scene with the real GL backend and looks at the picture. Needs a display (the
// test script runs the suite under xvfb-run) or SDL's offscreen driver; skipped without either.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/render/gl/gl_renderer.h"
#include "engine/render/install.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/window/window.h"
#include "platform/files.h"
#include "platform/render.h"
#include "platform/world.h"
#include "tests/engine/temp_dir.h"

namespace fr {
namespace {

constexpr int kWidth = 320, kHeight = 240;

// Stands in for the UI service: hands the renderer a list the test fills.
class FixedUi : public Service, public UiDrawListSource {
 public:
  const UiDrawList* ui_draw_list() const override { return &list; }
  UiDrawList list;
};

struct Picture {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  const uint8_t* at(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                 4];
  }
  float brightness(int x, int y) const {
    const uint8_t* p = at(x, y);
    return (p[0] + p[1] + p[2]) / 3.0f;
  }
  // Mean brightness of a small square around a pixel.
  float mean(int cx, int cy, int r = 2) const {
    float sum = 0;
    int n = 0;
    for (int y = cy - r; y <= cy + r; ++y) {
      for (int x = cx - r; x <= cx + r; ++x) {
        sum += brightness(x, y);
        ++n;
      }
    }
    return sum / static_cast<float>(n);
  }
};

class GlScene : public ::testing::Test {
 protected:
  void SetUp() override {
    w.asset_root = std::string(FREERUN_SOURCE_DIR) + "/assets";
    std::string error;
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    window = install_window(w, options, &error);
    if (!window) GTEST_SKIP() << "no GL context: " << error;
    auto ui_service = std::make_unique<FixedUi>();
    ui = ui_service.get();
    w.add_service(std::move(ui_service));
    RendererOptions ro;
    ro.backend = RenderBackend::gl;
    ro.surface = window;
    install_renderer(w, ro);
    build_scene();
  }

  void build_scene() {
    GameObject& cam = w.create_object("Main Camera");
    cam.set_tag("MainCamera");
    cam.transform().set_position({0, 7, -9});
    cam.transform().look_at({0, 0, 0.5f});
    camera = &cam.add_component<Camera>();
    camera->clear_color = {0.35f, 0.5f, 0.8f, 1};
    bloom = &cam.add_component<Bloom>();
    bloom->set_enabled(false);

    GameObject& sun = w.create_object("Sun");
    sun.transform().set_euler_angles({50, 150, 0});
    sun.add_component<Light>();

    floor_material.set_color({0.8f, 0.8f, 0.8f, 1});
    GameObject& ground = w.create_object("Ground");
    ground.add_component<MeshRenderer>().set_shared_material(&floor_material);
    ground.get_component<MeshRenderer>()->set_mesh("plane");

    box_material.set_color({0.9f, 0.6f, 0.3f, 1});
    GameObject& box = w.create_object("Box");
    box.transform().set_position({0, 1.5f, 0});
    box.transform().set_local_scale({1, 3, 1});
    box.add_component<MeshRenderer>().set_shared_material(&box_material);

    UiDrawItem& label = ui->list.add_text();
    set_rect(label, {10, 180}, {200, 230});
    label.text = "FREERUN";
    label.font_size = 36;
    label.color = {1, 0, 0, 1};
    UiDrawItem& image = ui->list.add_quad();
    set_rect(image, {200, 20}, {300, 60});
    image.color = {0, 1, 0, 1};
    image.fill_method = UiFillMethod::horizontal;
    image.fill_amount = 0.5f;
    ui->list.screen_size = {kWidth, kHeight};
  }

  static void set_rect(UiDrawItem& item, Vec2 lo, Vec2 hi) {
    item.corners[0] = lo;
    item.corners[1] = {lo.x, hi.y};
    item.corners[2] = hi;
    item.corners[3] = {hi.x, lo.y};
  }

  Picture draw(int frames = 2) {
    for (int i = 0; i < frames; ++i)
      w.step(1 / 60.0f);
    Picture p;
    EXPECT_TRUE(dynamic_cast<GlRenderer&>(w.renderer()).read_picture(p.rgba, p.width, p.height));
    return p;
  }

  // The pixel where a point of the world shows.
  Vec2 pixel_of(Vec3 p) const {
    const Vec3 v = camera->world_to_viewport_point(p, static_cast<float>(kWidth) / kHeight);
    return {v.x * kWidth, v.y * kHeight};
  }

  Material floor_material{"standard"}, box_material{"standard"};
  World w;
  std::shared_ptr<Window> window;
  FixedUi* ui = nullptr;
  Camera* camera = nullptr;
  Bloom* bloom = nullptr;
};

TEST_F(GlScene, TheBoxCastsItsShadowOnTheLitFloorAndTheUiIsOnTop) {
  const Picture p = draw();
  ASSERT_EQ(p.width, kWidth);
  ASSERT_EQ(p.height, kHeight);

  // Not blank: the picture holds many different colours.
  float lo = 255, hi = 0;
  for (int y = 0; y < p.height; y += 4) {
    for (int x = 0; x < p.width; x += 4) {
      lo = std::min(lo, p.brightness(x, y));
      hi = std::max(hi, p.brightness(x, y));
    }
  }
  EXPECT_GT(hi - lo, 80);

  // The sun shines along (0.32, -0.77, -0.56): the box's shadow falls towards the camera.
  const Vec3 dir = w.find("Sun")->transform().forward();
  const Vec3 along = Vec3(dir.x, 0, dir.z) / -dir.y;
  const Vec2 shadow = pixel_of(along * 1.5f);
  const Vec2 lit = pixel_of({-3, 0, 0.5f});
  const float in_shadow = p.mean(static_cast<int>(shadow.x), static_cast<int>(shadow.y));
  const float in_sun = p.mean(static_cast<int>(lit.x), static_cast<int>(lit.y));
  EXPECT_LT(in_shadow, in_sun * 0.7f) << "shadow " << in_shadow << ", lit floor " << in_sun;

  // Without shadows the same spot is as bright as the rest of the floor.
  w.renderer().quality().shadows = ShadowMode::off;
  const Picture flat = draw();
  EXPECT_NEAR(flat.mean(static_cast<int>(shadow.x), static_cast<int>(shadow.y)), in_sun, 12);

  // The label's red glyphs.
  int red = 0;
  for (int y = 180; y < 230; ++y) {
    for (int x = 10; x < 200; ++x) {
      const uint8_t* c = p.at(x, y);
      if (c[0] > 180 && c[1] < 70 && c[2] < 70) ++red;
    }
  }
  EXPECT_GT(red, 150);

  // The image filled to one half: green on the left half only.
  const uint8_t* left = p.at(225, 40);
  const uint8_t* right = p.at(275, 40);
  EXPECT_GT(left[1], 240);
  EXPECT_LT(left[0], 15);
  EXPECT_FALSE(right[1] > 240 && right[0] < 15);
}

// Textures reach the GPU when first drawn, in the middle of a frame: the upload must leave the
// shadow map bound for the draws after it, already in the first frame.
TEST_F(GlScene, TheFirstFrameThatUploadsTexturesStillDrawsTheShadow) {
  std::vector<uint8_t> white(4 * 4 * 4, 255);
  auto floor_texture = Texture::create(1, 1);
  floor_texture->set_pixels(4, 4, white.data());
  floor_material.set_main_texture(floor_texture);
  auto box_texture = Texture::create(1, 1);
  box_texture->set_pixels(4, 4, white.data());
  box_material.set_main_texture(box_texture);
  const Picture p = draw(1);
  const Vec3 dir = w.find("Sun")->transform().forward();
  const Vec2 shadow = pixel_of(Vec3(dir.x, 0, dir.z) / -dir.y * 1.5f);
  const Vec2 lit = pixel_of({-3, 0, 0.5f});
  const float in_shadow = p.mean(static_cast<int>(shadow.x), static_cast<int>(shadow.y));
  const float in_sun = p.mean(static_cast<int>(lit.x), static_cast<int>(lit.y));
  EXPECT_LT(in_shadow, in_sun * 0.7f) << "shadow " << in_shadow << ", lit floor " << in_sun;
}

TEST_F(GlScene, BloomOnAndOffGivesDifferentPictures) {
  floor_material.set_color({1, 1, 1, 1});
  const Picture off = draw();
  bloom->set_enabled(true);
  bloom->threshold = 0.6f;
  bloom->intensity = 1;
  const Picture on = draw();
  double difference = 0;
  for (size_t i = 0; i < on.rgba.size(); ++i) {
    difference += std::abs(static_cast<int>(on.rgba[i]) - static_cast<int>(off.rgba[i]));
  }
  EXPECT_GT(difference / (kWidth * kHeight), 2.0);
  w.renderer().quality().bloom = false;
  const Picture switched_off = draw();
  EXPECT_EQ(switched_off.rgba, off.rgba);
}

TEST_F(GlScene, AMipMapLimitOfOneSamplesTheTextureAtHalfSize) {
  // A checkerboard of single pixels drawn one texel per pixel: at full size the pixels alternate,
  // at half size every texel is the average of four, a flat grey.
  std::vector<uint8_t> px(128 * 128 * 4);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const uint8_t v = (x + y) % 2 ? 255 : 0;
      uint8_t* p = &px[(static_cast<size_t>(y) * 128 + static_cast<size_t>(x)) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  auto checker = Texture::create(1, 1);
  checker->set_pixels(128, 128, px.data());
  ui->list.clear();
  UiDrawItem& image = ui->list.add_quad();
  set_rect(image, {16, 16}, {144, 144});
  image.texture = checker.get();

  auto spread = [](const Picture& p) {
    float lo = 255, hi = 0;
    for (int y = 40; y < 120; ++y) {
      for (int x = 40; x < 120; ++x) {
        lo = std::min(lo, p.brightness(x, y));
        hi = std::max(hi, p.brightness(x, y));
      }
    }
    return std::pair{lo, hi};
  };
  const auto [full_lo, full_hi] = spread(draw());
  EXPECT_LT(full_lo, 10);
  EXPECT_GT(full_hi, 245);
  w.renderer().quality().texture_mip_limit = 1;
  const auto [half_lo, half_hi] = spread(draw());
  EXPECT_NEAR(half_lo, 128, 3);
  EXPECT_NEAR(half_hi, 128, 3);
}

TEST_F(GlScene, TransparencyAndTheGraffitiDissolveShowTheSurfaceByDegrees) {
  // The share of the box's pixels that differ from the picture without the box.
  const Vec2 centre = pixel_of({0, 1.5f, 0});
  auto shown = [&](const Picture& with, const Picture& without) {
    int differ = 0, n = 0;
    for (int y = static_cast<int>(centre.y) - 15; y <= static_cast<int>(centre.y) + 15; ++y) {
      for (int x = static_cast<int>(centre.x) - 5; x <= static_cast<int>(centre.x) + 5; ++x, ++n) {
        if (std::abs(with.brightness(x, y) - without.brightness(x, y)) > 8) ++differ;
      }
    }
    return static_cast<float>(differ) / static_cast<float>(n);
  };
  MeshRenderer* box = w.find("Box")->get_component<MeshRenderer>();
  box->set_enabled(false);
  const Picture empty = draw();
  box->set_enabled(true);
  EXPECT_GT(shown(draw(), empty), 0.95f);

  struct Case {
    const char* shader;
    const char* property;
    float value;
    float lo, hi;
  };
  const Case cases[] = {
      {"standard", "_Transparency", 100, 0, 0},    {"standard", "_Transparency", 50, 0.95f, 1},
      {"standard", "_Transparency", 0, 0.95f, 1},  {"graffiti", "_SliceAmount", 10, 0, 0},
      {"graffiti", "_SliceAmount", 5, 0.1f, 0.9f}, {"graffiti", "_SliceAmount", 0.001f, 0.95f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.value));
    ASSERT_TRUE(box_material.set_shader(c.shader));
    box_material.set_float(c.property, c.value);
    const float share = shown(draw(), empty);
    EXPECT_GE(share, c.lo);
    EXPECT_LE(share, c.hi);
  }
  // Half transparent lies between the empty picture and the opaque box.
  box_material.set_shader("standard");
  box_material.set_float("_Transparency", 0);
  const Picture opaque = draw();
  box_material.set_float("_Transparency", 50);
  const Picture half = draw();
  const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
  const float a = opaque.mean(cx, cy), b = half.mean(cx, cy), e = empty.mean(cx, cy);
  EXPECT_GT(std::abs(b - a), 5);
  EXPECT_GT(std::abs(b - e), 5);
  EXPECT_LT(std::abs(b - (a + e) / 2), std::abs(a - e) * 0.35f);
}

TEST_F(GlScene, AnEdgeMarkPaintsTheTopRimOfTheBoxAndNotItsMiddle) {
  // A white box: the band along its top edge shows orange, the middle of its side stays grey.
  box_material.set_color({1, 1, 1, 1});
  const Vec2 rim = pixel_of({0, 2.95f, -0.5f}), middle = pixel_of({0, 1.5f, -0.5f});
  auto warmth = [](const Picture& p, Vec2 at) {
    const uint8_t* c = p.at(static_cast<int>(at.x), static_cast<int>(at.y));
    return static_cast<int>(c[0]) - static_cast<int>(c[2]);
  };
  const Picture plain = draw();
  box_material.set_float("_EdgeMark", 0.2f);
  const Picture marked = draw();
  EXPECT_LT(warmth(plain, rim), 30);
  EXPECT_GT(warmth(marked, rim), 80);
  EXPECT_LT(warmth(marked, middle), 30);
}

TEST_F(GlScene, AFacadeKeepsItsTextureOnTheWallsAndIsARoofOnTop) {
  std::vector<uint8_t> px(16 * 16 * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = 230;
    px[i + 1] = px[i + 2] = 40;
    px[i + 3] = 255;
  }
  auto red = Texture::create(1, 1);
  red->set_pixels(16, 16, px.data());
  box_material.set_color({1, 1, 1, 1});
  box_material.set_main_texture(red.get());
  box_material.set_float("_TileSize", 1);
  auto redness = [](const Picture& p, Vec2 at) {
    const uint8_t* c = p.at(static_cast<int>(at.x), static_cast<int>(at.y));
    return static_cast<int>(c[0]) - static_cast<int>(c[2]);
  };
  const Vec2 top = pixel_of({0, 3, 0}), side = pixel_of({0, 1.5f, -0.5f});
  const Picture wall = draw();
  EXPECT_GT(redness(wall, top), 60);
  box_material.set_float("_Facade", 1);
  const Picture facade = draw();
  EXPECT_LT(redness(facade, top), 20);
  EXPECT_GT(redness(facade, side), 30);
}

TEST_F(GlScene, BumpTiltsTheLightAtTheTexturesEdgesAndLeavesAPlainSurfaceAlone) {
  // Squares of light and dark on the box's side, the sun shining down onto it: with relief, the
  // slopes at the squares' edges tilt towards the sun or away from it, so the picture changes
  // along the edges; a surface without texture has no relief to give.
  std::vector<uint8_t> px(64 * 64 * 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 4];
      p[0] = p[1] = p[2] = (x / 16 + y / 16) % 2 ? 230 : 90;
      p[3] = 255;
    }
  }
  auto squares = Texture::create(1, 1);
  squares->set_pixels(64, 64, px.data());
  ui->list.clear();
  w.find("Sun")->transform().set_euler_angles({30, 0, 0});
  const Vec2 centre = pixel_of({0, 1.5f, -0.5f});
  auto change = [&](const Picture& a, const Picture& b) {
    float sum = 0;
    for (int y = static_cast<int>(centre.y) - 20; y <= static_cast<int>(centre.y) + 20; ++y) {
      for (int x = static_cast<int>(centre.x) - 8; x <= static_cast<int>(centre.x) + 8; ++x)
        sum += std::abs(a.brightness(x, y) - b.brightness(x, y));
    }
    return sum / (41 * 17);
  };
  const Picture plain = draw();
  box_material.set_float("_Bump", 0.05f);
  EXPECT_LT(change(plain, draw()), 0.5f);
  box_material.set_main_texture(squares.get());
  box_material.set_float("_Bump", 0);
  const Picture flat = draw();
  box_material.set_float("_Bump", 0.05f);
  EXPECT_GT(change(flat, draw()), 1.0f);
  box_material.set_float("_Bump", -1);  // no negative relief: as flat
  EXPECT_LT(change(flat, draw()), 0.5f);
}

TEST_F(GlScene, TheScreenshotIsThePictureAsAPng) {
  draw();
  testing_support::TempDir dir;
  const std::string path = dir.file("shot.png");
  ASSERT_TRUE(save_screenshot(w, path));
  const auto bytes = read_file(path);
  ASSERT_TRUE(bytes);
  Texture t;
  std::string error;
  ASSERT_TRUE(t.load_image(*bytes, &error)) << error;
  EXPECT_EQ(t.width(), kWidth);
  EXPECT_EQ(t.height(), kHeight);
  // The label sits at the top of the picture in both.
  const Picture p = draw(0);
  const uint8_t* c = p.at(100, 200);
  const Color s = t.pixel(100, 200);
  EXPECT_NEAR(s.r * 255, c[0], 1);
  EXPECT_NEAR(s.g * 255, c[1], 1);
}

TEST_F(GlScene, ALowerRenderResolutionStillFillsTheWindow) {
  w.renderer().set_render_scale(0.5f);
  const Picture p = draw();
  EXPECT_EQ(p.width, kWidth);
  const Vec2 lit = pixel_of({-3, 0, 0.5f});
  EXPECT_GT(p.mean(static_cast<int>(lit.x), static_cast<int>(lit.y)), 60);
  EXPECT_EQ(w.renderer().resolution(), (Resolution{160, 120}));
}

TEST_F(GlScene, AMinimapCameraDrawsIntoATextureThatUiImagesShow) {
  GameObject& map = w.create_object("Minimap");
  map.transform().set_position({0, 30, 0});
  map.transform().set_euler_angles({90, 0, 0});
  Camera& minimap = map.add_component<Camera>();
  minimap.target_texture = "minimap";
  minimap.target_texture_size = {64, 64};
  minimap.orthographic = true;
  ui->list.clear();
  UiDrawItem& image = ui->list.add_quad();
  set_rect(image, {0, 0}, {64, 64});
  image.render_texture = "minimap";
  for (bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat colours" : "materials");
    minimap.flat_colors = flat;
    minimap.orthographic_size = 1;  // only the box's top is in view
    Picture p = draw();
    // The box's orange top, seen from above, fills the image.
    const uint8_t* c = p.at(32, 32);
    EXPECT_GT(c[0], c[2] + 60) << int(c[0]) << " " << int(c[1]) << " " << int(c[2]);
    // Wider: the grey floor around the box's top, lit in its own colour.
    minimap.orthographic_size = 4;
    p = draw();
    const uint8_t* floor = p.at(4, 4);
    EXPECT_GT(floor[0], 40);
    EXPECT_LT(std::abs(floor[0] - floor[2]), 20) << int(floor[0]) << " " << int(floor[2]);
    c = p.at(32, 32);
    EXPECT_GT(c[0], c[2] + 60);
  }
}

}  // namespace
}  // namespace fr

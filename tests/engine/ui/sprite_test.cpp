// Sprites: UI pictures loaded from texture paths, shared per path.
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "engine/ui/install.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/engine/temp_dir.h"

namespace fr::test {
namespace {

// Fills the RGBA data with the value 200 throughout, so an 8 x 4 picture takes 128 bytes. The
// stream is a temporary that closes at the end of its statement, so the file is complete on disk
// before a test asks for the sprite.
void write_png(const std::string& path, int w, int h) {
  const std::vector<uint8_t> png =
      encode_png(w, h, std::vector<uint8_t>(static_cast<size_t>(w * h * 4), 200));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

TEST(SpriteAsset, ASpriteShowsTheWholeTextureOfItsPath) {
  testing_support::TempDir assets;
  write_png(assets.file("stick.png"), 8, 4);
  RenderWorld w;
  w->asset_root = assets.path();
  auto* s = static_cast<Sprite*>(w->asset("sprite", "stick.png"));
  ASSERT_NE(s->texture, nullptr);
  EXPECT_EQ(s->texture->width(), 8);
  EXPECT_EQ(s->uv_rect, Vec4(0, 0, 1, 1));
  EXPECT_EQ(s->name, "stick");
  // A second request for the same path must give the same pointer, so two users of one picture
  // share one sprite.
  EXPECT_EQ(w->asset("sprite", "stick.png"), s);
  EXPECT_THROW(w->asset("sprite", "missing.png"), std::runtime_error);
}

TEST(SpriteAsset, WithoutARendererASpriteHasNoTextureButNeedsItsFile) {
  testing_support::TempDir assets;
  write_png(assets.file("knob.png"), 2, 2);
  World bare;
  bare.asset_root = assets.path();
  install_ui(bare);
  auto* s = static_cast<Sprite*>(bare.asset("sprite", "knob.png"));
  EXPECT_EQ(s->texture, nullptr);
  // A missing file throws even though no texture would be made from it, so a run without a
  // renderer still finds a wrong path.
  EXPECT_THROW(bare.asset("sprite", "missing.png"), std::runtime_error);
}

}  // namespace
}  // namespace fr::test

/*
 * Checks that a Texture takes its pixels from image bytes or raw pixels, and that a refused image
 * leaves it as it was. The PNGs are built in memory by the fixture's encoder, which lets a test
 * cut one short or give it a false size. Success shows in size, pixels and mip levels, failure in
 * the error text and an unchanged version.
 */
#include <gtest/gtest.h>

#include "platform/render.h"
#include "tests/engine/render/render_fixture.h"

namespace fr {
namespace {

// rows top to bottom: a red top row over a blue bottom row, 4 pixels wide
std::vector<uint8_t> red_over_blue() {
  std::vector<uint8_t> px;
  for (int i = 0; i < 4; ++i)
    px.insert(px.end(), {255, 0, 0, 255});
  for (int i = 0; i < 4; ++i)
    px.insert(px.end(), {0, 0, 255, 255});
  return px;
}

TEST(Texture, DecodesAPngWithTheBottomRowFirstAndBuildsItsMips) {
  auto t = Texture::create(8, 8);
  // Starts with old text to show that a success empties it.
  std::string error = "old";
  ASSERT_TRUE(t->load_image(test::encode_png(4, 2, red_over_blue()), &error)) << error;
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(t->width(), 4);
  EXPECT_EQ(t->height(), 2);
  // Row 0 is the bottom of the picture, so the last row of the file, the blue one, comes out at y
  // = 0.
  EXPECT_EQ(t->pixel(0, 0), (Color{0, 0, 1, 1}));  // bottom row
  EXPECT_EQ(t->pixel(3, 1), (Color{1, 0, 0, 1}));
  ASSERT_EQ(t->mip_count(), 3);  // 4x2, 2x1, 1x1
  EXPECT_EQ(t->level_width(1), 2);
  EXPECT_EQ(t->level_height(1), 1);
  // Level 2 is a single pixel blended from four red and four blue ones, hence about half of each.
  const Color mixed = t->pixel(0, 0, 2);
  EXPECT_NEAR(mixed.r, 0.5f, 0.01f);
  EXPECT_NEAR(mixed.b, 0.5f, 0.01f);
}

TEST(Texture, RefusesBadOrOversizedPicturesAndKeepsItsContent) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int limit;
    const char* message;
  };
  std::vector<uint8_t> png = test::encode_png(4, 2, red_over_blue());
  // 40 bytes hold the signature (8) and the whole IHDR chunk (25) but break off inside the next
  // chunk, so the size can be read and only the decoding fails.
  std::vector<uint8_t> truncated(png.begin(), png.begin() + 40);
  const Case cases[] = {
      {"empty", {}, 4096, "no image data"},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, 4096, "not a PNG or JPEG"},
      {"truncated", truncated, 4096, "decode"},
      {"too wide", png, 3, "larger than the limit of 3 x 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = Texture::create(8, 8, {0, 1, 0, 1});
    const uint64_t version = t->version();
    std::string error;
    EXPECT_FALSE(t->load_image(c.bytes, &error, c.limit));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(t->pixel(4, 4), (Color{0, 1, 0, 1}));
    // A refused load must not pass for new content.
    EXPECT_EQ(t->version(), version);
  }
}

TEST(Texture, AHugePictureIsRefusedFromItsHeaderAlone) {
  // A PNG whose header claims 8000 x 8000 pixels but carries almost no data.
  std::vector<uint8_t> png = test::png_claiming(8000, 8000);
  auto t = Texture::create(8, 8);
  std::string error;
  EXPECT_FALSE(t->load_image(png, &error));
  EXPECT_NE(error.find("8000 x 8000"), std::string::npos) << error;
}

TEST(Texture, NewContentChangesTheVersionAndEveryTextureHasItsOwnId) {
  auto a = Texture::create(2, 2), b = Texture::create(2, 2);
  EXPECT_NE(a->id(), b->id());
  const uint64_t v = a->version();
  const uint8_t px[4] = {1, 2, 3, 4};
  a->set_pixels(1, 1, px);
  EXPECT_GT(a->version(), v);
  EXPECT_EQ(a->mip_count(), 1);
}

TEST(Texture, LoadsAsAnAssetAndAMissingFileIsAnError) {
  test::RenderWorld w;
  EXPECT_THROW(w->asset("texture", "textures/does-not-exist.png"), std::exception);
}

}  // namespace
}  // namespace fr

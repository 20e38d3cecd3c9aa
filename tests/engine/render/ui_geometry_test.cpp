/*
 * Checks how a list of interface items becomes triangles, how text is laid out as glyph quads, and
 * how UTF-8 bytes are decoded. The geometry tests fill a UiDrawList, build a UiGeometry from it
 * for a picture of a given size, and read back its vertices and batches. The layout tests load a
 * system font before each test and skip where it cannot be loaded; one of them hands that font to
 * the geometry, the others ask it directly. Throughout, y grows upwards, so the bottom left of a
 * box is its smallest corner.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/font_atlas.h"
#include "engine/render/ui_geometry.h"
#include "platform/render.h"

namespace fr {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Corners run bottom left, top left, top right, bottom right. The reference returned points at the
// item in the list, and callers finish with it before they add the next one.
UiDrawItem& rect(UiDrawList& list, Vec2 lo, Vec2 hi) {
  UiDrawItem& q = list.add_quad();
  q.corners[0] = lo;
  q.corners[1] = {lo.x, hi.y};
  q.corners[2] = hi;
  q.corners[3] = {hi.x, lo.y};
  return q;
}

// Starts far outside any test picture, so geometry without vertices gives back 1e9 and fails a
// comparison instead of passing as a corner at zero.
Vec2 min_corner(const UiGeometry& g) {
  Vec2 m(1e9f);
  for (const UiVertex& v : g.vertices())
    m = glm::min(m, v.position);
  return m;
}
Vec2 max_corner(const UiGeometry& g) {
  Vec2 m(-1e9f);
  for (const UiVertex& v : g.vertices())
    m = glm::max(m, v.position);
  return m;
}

// The area covered by the triangles, in pixels.
float area(const UiGeometry& g) {
  // Every three vertices are a triangle of their own, worth half the cross product of two edges.
  // The absolute value makes the winding irrelevant, overlapping triangles count twice, and no
  // vertices give 0, which the empty fill relies on.
  float a = 0;
  const auto& v = g.vertices();
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    const Vec2 e1 = v[i + 1].position - v[i].position, e2 = v[i + 2].position - v[i].position;
    a += std::abs(e1.x * e2.y - e1.y * e2.x) * 0.5f;
  }
  return a;
}

TEST(UiGeometry, QuadsScaleFromTheListsScreenToThePicture) {
  UiDrawList list;
  list.screen_size = {200, 100};
  rect(list, {10, 10}, {50, 30}).color = {1, 0, 0, 0.5f};
  UiGeometry g;
  // The picture is twice the list's screen in both directions, so (10, 10) lands on (20, 20) and
  // (50, 30) on (100, 60). The null font is enough as long as the list holds no text.
  g.build(list, nullptr, 400, 200);
  ASSERT_EQ(g.vertices().size(), 6u);
  EXPECT_EQ(min_corner(g), (Vec2{20, 20}));
  EXPECT_EQ(max_corner(g), (Vec2{100, 60}));
  EXPECT_EQ(g.vertices()[0].color[0], 255);
  // Half of 255 is 127.5: the colour has to be rounded to 128, where plain truncation would give
  // 127.
  EXPECT_EQ(g.vertices()[0].color[3], 128);
}

TEST(UiGeometry, FillsCoverTheirShareOfTheImage) {
  struct Case {
    const char* name;
    UiFillMethod method;
    UiFillOrigin origin;
    float amount;
    float share;
  };
  // The radial amounts are multiples of an eighth on purpose. In a square, each 45 degree wedge
  // from the middle covers exactly an eighth of the area, so 0.625 of the turn is 0.625 of the
  // pixels; an angle between those steps would cover a different share than its amount.
  const Case cases[] = {
      {"none ignores the amount", UiFillMethod::none, UiFillOrigin::bottom, 0.3f, 1},
      {"horizontal half", UiFillMethod::horizontal, UiFillOrigin::left, 0.5f, 0.5f},
      {"horizontal from the right", UiFillMethod::horizontal, UiFillOrigin::right, 0.25f, 0.25f},
      {"radial quarter", UiFillMethod::radial360, UiFillOrigin::bottom, 0.25f, 0.25f},
      {"radial five eighths", UiFillMethod::radial360, UiFillOrigin::top, 0.625f, 0.625f},
      {"radial empty", UiFillMethod::radial360, UiFillOrigin::bottom, 0, 0},
      {"radial full", UiFillMethod::radial360, UiFillOrigin::bottom, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiDrawList list;
    list.screen_size = {100, 100};
    UiDrawItem& q = rect(list, {0, 0}, {100, 100});
    q.fill_method = c.method;
    q.fill_origin = c.origin;
    q.fill_amount = c.amount;
    UiGeometry g;
    g.build(list, nullptr, 100, 100);
    EXPECT_NEAR(area(g), 10000 * c.share, 1);
  }
}

TEST(UiGeometry, HorizontalFillKeepsTheLeftPartOfThePicture) {
  UiDrawList list;
  list.screen_size = {100, 100};
  UiDrawItem& q = rect(list, {0, 0}, {100, 50});
  q.fill_method = UiFillMethod::horizontal;
  q.fill_amount = 0.5f;
  UiGeometry g;
  g.build(list, nullptr, 100, 100);
  EXPECT_EQ(max_corner(g).x, 50);
  // The corners alone cannot tell a cut picture from a squeezed one. Squeezing the whole picture
  // into the left half would also end at x = 50, but its u would reach 1 instead of 0.5.
  float max_u = 0;
  for (const UiVertex& v : g.vertices())
    max_u = std::max(max_u, v.uv.x);
  EXPECT_FLOAT_EQ(max_u, 0.5f);
}

TEST(UiGeometry, RadialFillSweepsClockwiseFromItsOrigin) {
  // A quarter from the bottom, clockwise on screen, is the bottom-left quarter.
  UiDrawList list;
  list.screen_size = {100, 100};
  UiDrawItem& q = rect(list, {0, 0}, {100, 100});
  q.fill_method = UiFillMethod::radial360;
  q.fill_amount = 0.25f;
  UiGeometry g;
  g.build(list, nullptr, 100, 100);
  EXPECT_EQ(min_corner(g), (Vec2{0, 0}));
  EXPECT_EQ(max_corner(g), (Vec2{50, 50}));
  // The other direction from the bottom covers the bottom right quarter. The same UiGeometry is
  // built again, so this also needs build to drop the earlier vertices: one left over at x = 0
  // would spoil the minimum of 50.
  q.fill_clockwise = false;
  g.build(list, nullptr, 100, 100);
  EXPECT_EQ(min_corner(g), (Vec2{50, 0}));
}

TEST(UiGeometry, NeighboursWithTheSamePictureShareABatch) {
  UiDrawList list;
  // The items are given a plain pointer, so tex has to stay in scope until the geometry is built.
  auto tex = Texture::create(4, 4);
  rect(list, {0, 0}, {10, 10}).texture = tex.get();
  rect(list, {20, 0}, {30, 10}).texture = tex.get();
  rect(list, {40, 0}, {50, 10});
  rect(list, {60, 0}, {70, 10}).render_texture = "minimap";
  rect(list, {80, 0}, {90, 10}).color.a = 0;  // invisible: skipped
  UiGeometry g;
  g.build(list, nullptr, 1920, 1080);
  // Five quads make three batches: two with the texture (2 x 6 = 12 vertices), one with no
  // picture, one with a named render texture. The transparent quad adds none.
  ASSERT_EQ(g.batches().size(), 3u);
  EXPECT_EQ(g.batches()[0].count, 12u);
  EXPECT_EQ(g.batches()[1].source, UiBatch::Source::none);
  EXPECT_EQ(g.batches()[2].render_texture, "minimap");
}

class TextLayout : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test's body from running, so the tests below can take a loaded font
  // for granted.
  void SetUp() override {
    if (!font.load(kFont)) GTEST_SKIP() << "no DejaVu Sans at " << kFont;
  }
  FontAtlas font;
};

TEST_F(TextLayout, WidthGrowsWithTheTextAndTheSize) {
  const float a = font.text_width("Jump", 20);
  EXPECT_GT(a, 20);
  EXPECT_GT(font.text_width("Jump higher", 20), a);
  EXPECT_NEAR(font.text_width("Jump", 40), 2 * a, 0.5f);
  // The width of several lines is that of the widest, here the first.
  EXPECT_NEAR(font.text_width("Jump\nJu", 20), a, 0.01f);
}

TEST_F(TextLayout, WrapsAtSpacesToFitTheBox) {
  std::vector<FontAtlas::GlyphQuad> one, wrapped;
  font.layout("Press Jump to climb", 20, 1000, 100, UiTextAlign::upper_left, true, one);
  font.layout("Press Jump to climb", 20, 80, 100, UiTextAlign::upper_left, true, wrapped);
  // Equal counts show that wrapping moves glyphs without losing or adding one.
  ASSERT_EQ(one.size(), wrapped.size());
  float lowest_one = 1e9f, lowest_wrapped = 1e9f, widest = 0;
  for (size_t i = 0; i < one.size(); ++i) {
    lowest_one = std::min(lowest_one, one[i].p0.y);
    lowest_wrapped = std::min(lowest_wrapped, wrapped[i].p0.y);
    widest = std::max(widest, wrapped[i].p1.x);
  }
  // Both texts start at the top of the same box and later lines have smaller y. A second line
  // lowers the text by one line height only, so passing 1.5 takes a third.
  EXPECT_LT(lowest_wrapped, lowest_one - font.line_height(20) * 1.5f);
  EXPECT_LE(widest, 82);
}

// Small text is drawn from the atlas's mip levels. At every level used, what the filtering of a
// glyph's quad reaches holds no ink of another glyph: no faint sliver of a neighbour shows
// beside a letter ("QUIT|") at any size.
TEST_F(TextLayout, NoMipLevelDrawnReachesANeighboursInk) {
  const int n = font.atlas_size();
  const std::vector<uint8_t>& bitmap = font.bitmap();
  // Inked texels in [0, x) x [0, y), so that any rectangle's ink is counted at once.
  const auto at = [n](int x, int y) { return static_cast<size_t>(y) * (n + 1) + x; };
  // A summed-area table with an extra row and column of zeros, so rectangles that touch the
  // atlas's first row or column need no special case.
  std::vector<int64_t> sum(static_cast<size_t>(n + 1) * (n + 1), 0);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const int64_t inked = bitmap[static_cast<size_t>(y) * n + x] != 0 ? 1 : 0;
      // The sums to the left and above both contain the part diagonally before this texel, so it
      // is taken off once.
      sum[at(x + 1, y + 1)] = inked + sum[at(x, y + 1)] + sum[at(x + 1, y)] - sum[at(x, y)];
    }
  }
  // Counts the ink of [x0, x1) x [y0, y1) with four lookups. The clamp is needed because the
  // widened rectangles of glyphs near the edge reach outside the atlas, where there is no entry to
  // read.
  const auto ink_in = [&](float x0, float y0, float x1, float y1) {
    const auto clamp = [n](float v) { return std::clamp(static_cast<int>(v), 0, n); };
    const int a = clamp(x0), b = clamp(y0), c = clamp(x1), d = clamp(y1);
    return sum[at(c, d)] - sum[at(a, d)] - sum[at(c, b)] + sum[at(a, b)];
  };
  int glyphs = 0;
  for (uint32_t c = 33; c <= 255; ++c) {
    // Leaves out delete, the control codes after it and the no-break space, which have no ink to
    // check.
    if (c >= 127 && c < 161) continue;
    std::string text;
    if (c < 128) {
      text = std::string(1, static_cast<char>(c));
    } else {
      // The two-byte form of UTF-8, enough for codes up to 255: 0xe9 becomes 0xc3 0xa9.
      text = {static_cast<char>(0xc0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3f))};
    }
    std::vector<FontAtlas::GlyphQuad> q;
    font.layout(text, 48, 1000, 100, UiTextAlign::upper_left, false, q);
    if (q.size() != 1) continue;
    ++glyphs;
    const Vec2 lo = glm::min(q[0].uv0, q[0].uv1) * static_cast<float>(n);
    const Vec2 hi = glm::max(q[0].uv0, q[0].uv1) * static_cast<float>(n);
    // The glyph's own ink, counted over its quad rounded out to whole texels. The wider rectangles
    // below contain this one, so any greater count is ink from outside the quad.
    const int64_t own =
        ink_in(std::floor(lo.x), std::floor(lo.y), std::ceil(hi.x), std::ceil(hi.y));
    for (int level = 0; level <= FontAtlas::kMaxMipLevel; ++level) {
      // A sample inside the quad blends texels of the level (each t atlas texels wide) whose
      // centres lie within one texel of it.
      const float t = static_cast<float>(1 << level);
      // One and a half texels: one to the farthest centre blended, half from there to that texel's
      // edge. The result is rounded out to whole texels of the level. At level 2 (t = 4), a quad
      // from 10 to 20 reaches from 4 to 28.
      const Vec2 from = glm::floor((lo - 1.5f * t) / t) * t;
      const Vec2 to = glm::ceil((hi + 1.5f * t) / t) * t;
      EXPECT_EQ(ink_in(from.x, from.y, to.x, to.y), own)
          << "U+" << std::hex << c << std::dec << " at mip level " << level;
    }
  }
  // The loop tries 189 characters and passes over those that do not give exactly one quad. Without
  // this count, a font that gave none would pass with nothing checked.
  EXPECT_GT(glyphs, 180);
}

TEST_F(TextLayout, AlignmentPlacesTheLineInTheBox) {
  struct Case {
    UiTextAlign align;
    float centre_x, centre_y;
  };
  const Case cases[] = {
      {UiTextAlign::upper_left, 0.1f, 0.9f},
      {UiTextAlign::middle_center, 0.5f, 0.5f},
      {UiTextAlign::lower_right, 0.9f, 0.1f},
  };
  for (const Case& c : cases) {
    std::vector<FontAtlas::GlyphQuad> q;
    font.layout("Go", 20, 400, 200, c.align, false, q);
    ASSERT_FALSE(q.empty());
    Vec2 lo(1e9f), hi(-1e9f);
    for (const auto& g : q) {
      lo = glm::min(lo, g.p0);
      hi = glm::max(hi, g.p1);
    }
    // The middle of the ink as a share of the box, so the expected values hold for any box much
    // larger than the text.
    const Vec2 centre = (lo + hi) * 0.5f / Vec2(400, 200);
    EXPECT_NEAR(centre.x, c.centre_x, 0.1f) << static_cast<int>(c.align);
    EXPECT_NEAR(centre.y, c.centre_y, 0.1f) << static_cast<int>(c.align);
    EXPECT_GE(lo.x, -1);
    EXPECT_LE(hi.x, 401);
  }
}

TEST_F(TextLayout, TextItemsBecomeGlyphQuadsInTheFontBatch) {
  UiDrawList list;
  list.screen_size = {400, 200};
  UiDrawItem& t = list.add_text();
  t.corners[0] = {0, 0};
  t.corners[1] = {0, 200};
  t.corners[2] = {400, 200};
  t.corners[3] = {400, 0};
  t.text = "Hi there";
  t.font_size = 30;
  UiGeometry g;
  g.build(list, &font, 400, 200);
  ASSERT_EQ(g.batches().size(), 1u);
  EXPECT_EQ(g.batches()[0].source, UiBatch::Source::font);
  EXPECT_EQ(g.vertices().size(), 7u * 6u);  // seven glyphs with ink, the space has none
  EXPECT_EQ(g.vertices()[0].mode, 1);
}

TEST(Utf8, DecodesAndReplacesBrokenBytes) {
  struct Case {
    std::string text;
    std::vector<uint32_t> codes;
  };
  // The third row takes three bytes to one code: 0x2000 + 0x80 + 0x2c = 0x20ac. A lead byte cut
  // off by the end of the text and a byte that can start nothing each become one '?', and the "a"
  // after the latter survives. That literal is split because "\xffa" would read as a single
  // escape.
  const Case cases[] = {
      {"Az", {'A', 'z'}},
      {"\xc3\xa9t\xc3\xa9", {0xe9, 't', 0xe9}},
      {"\xe2\x82\xac", {0x20ac}},
      {"\xc3", {'?'}},
      {"\xff"
       "a",
       {'?', 'a'}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got;
    // The loop has no step of its own: next_codepoint moves `at` forward, and must do so on broken
    // bytes too, or this would never end.
    for (size_t at = 0; at < c.text.size();)
      got.push_back(next_codepoint(c.text, at));
    EXPECT_EQ(got, c.codes) << c.text;
  }
}

}  // namespace
}  // namespace fr

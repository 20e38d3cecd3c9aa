/*
 * Bakes a font's characters 32 to 255 into one bitmap, then measures and lays out UTF-8 text as
 * textured quads. Metrics are stored at the bake size, and each query scales them by font_size /
 * bake_pixels_, so load() has to succeed first. Measuring and layout decode through the same
 * next_codepoint() and glyph(), which keeps widths and drawn positions in agreement. layout() uses
 * the member lines_ as scratch space, so calls on one atlas must not overlap.
 */
#include "engine/render/font_atlas.h"

#include <stb_truetype.h>
#include <algorithm>
#include <cmath>

#include "platform/files.h"

namespace fr {
namespace {

constexpr uint32_t kFirst = 32, kLast = 255;

bool is_space(uint32_t c) {
  return c == ' ' || c == '\t';
}

}  // namespace

// Needs at < s.size(). It moves on by at least one byte even on malformed input, so loops over a
// string end.
uint32_t next_codepoint(std::string_view s, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t b = byte(at);
  int extra = b < 0x80             ? 0
              : (b & 0xe0) == 0xc0 ? 1
              : (b & 0xf0) == 0xe0 ? 2
              : (b & 0xf8) == 0xf0 ? 3
                                   : -1;
  // A stray continuation byte or a sequence cut off by the end of the text gives '?'.
  if (extra < 0 || at + static_cast<size_t>(extra) >= s.size()) {
    ++at;
    return '?';
  }
  // The mask strips the length bits of the lead byte: c3 a9 gives 3, then 3 * 64 + 41 = 233.
  uint32_t c = extra == 0 ? b : (b & (0x3f >> extra));
  for (int i = 1; i <= extra; ++i) {
    const uint8_t n = byte(at + static_cast<size_t>(i));
    // Only the lead byte is skipped, so the character that interrupted the sequence is still
    // decoded.
    if ((n & 0xc0) != 0x80) {
      ++at;
      return '?';
    }
    c = (c << 6) | (n & 0x3f);
  }
  at += static_cast<size_t>(extra) + 1;
  return c;
}

bool FontAtlas::load(const std::string& ttf_path, float bake_pixels, int atlas_size) {
  const std::optional<std::vector<uint8_t>> ttf = read_file(ttf_path);
  if (!ttf || ttf->empty()) return false;
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, ttf->data(), stbtt_GetFontOffsetForIndex(ttf->data(), 0)))
    return false;

  std::vector<uint8_t> bitmap(static_cast<size_t>(atlas_size) * static_cast<size_t>(atlas_size));
  std::vector<stbtt_packedchar> packed(kLast - kFirst + 1);
  stbtt_pack_context pack;
  if (!stbtt_PackBegin(&pack, bitmap.data(), atlas_size, atlas_size, 0, kPadding, nullptr)) {
    return false;
  }
  // Must come before the packing call, which it affects.
  stbtt_PackSetOversampling(&pack, 2, 2);
  const int ok = stbtt_PackFontRange(&pack, ttf->data(), 0, bake_pixels, kFirst,
                                     static_cast<int>(packed.size()), packed.data());
  stbtt_PackEnd(&pack);
  // Packing also fails when the atlas is too small for every glyph. Members are written only after
  // this point, so a failed load keeps the previous font.
  if (!ok) return false;

  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  const float scale = stbtt_ScaleForPixelHeight(&info, bake_pixels);
  ascent_ = static_cast<float>(ascent) * scale;
  descent_ = static_cast<float>(descent) * scale;
  line_gap_ = static_cast<float>(gap) * scale;

  glyphs_.clear();
  for (size_t i = 0; i < packed.size(); ++i) {
    float x = 0, y = 0;
    stbtt_aligned_quad q;
    stbtt_GetPackedQuad(packed.data(), atlas_size, atlas_size, static_cast<int>(i), &x, &y, &q, 0);
    // The pen started at 0, so x now holds the glyph's advance.
    glyphs_.push_back({q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, x});
  }
  bitmap_ = std::move(bitmap);
  atlas_size_ = atlas_size;
  bake_pixels_ = bake_pixels;
  return true;
}

const FontAtlas::Glyph& FontAtlas::glyph(uint32_t c) const {
  if (c < kFirst || c > kLast) c = '?';
  return glyphs_[c - kFirst];
}

float FontAtlas::line_height(float font_size) const {
  // Descent is negative below the baseline, so subtracting it adds to the height.
  return (ascent_ - descent_ + line_gap_) * font_size / bake_pixels_;
}

float FontAtlas::line_width(std::string_view line, float scale) const {
  float w = 0;
  for (size_t at = 0; at < line.size();)
    w += glyph(next_codepoint(line, at)).advance;
  return w * scale;
}

float FontAtlas::text_width(std::string_view utf8, float font_size) const {
  if (!loaded()) return 0;
  float widest = 0;
  size_t start = 0;
  const float scale = font_size / bake_pixels_;
  while (start <= utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    widest = std::max(widest, line_width(utf8.substr(start, end - start), scale));
    start = end + 1;
  }
  return widest;
}

void FontAtlas::layout(std::string_view utf8, float font_size, float width, float height,
                       UiTextAlign align, bool wrap, std::vector<GlyphQuad>& out) const {
  // Quads are appended; out is not cleared.
  if (!loaded() || utf8.empty() || font_size <= 0) return;
  const float scale = font_size / bake_pixels_;

  // Break into lines: at '\n', and with wrapping at the last space that still fits.
  lines_.clear();
  size_t start = 0;
  // With <=, a trailing '\n' still yields an empty last line.
  while (start <= utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view para = utf8.substr(start, end - start);
    while (wrap && !para.empty() && line_width(para, scale) > width) {
      size_t cut = std::string_view::npos;
      float w = 0;
      for (size_t at = 0; at < para.size();) {
        const size_t here = at;
        const uint32_t c = next_codepoint(para, at);
        w += glyph(c).advance * scale;
        // A space is noted before the width test, so one that itself overflows can still end the
        // line. With advances of 10 and width 45, "aaa bb c" cuts at index 3 and leaves "bb c",
        // which fits. A leading space is no cut, as it would make an empty line.
        if (is_space(c) && here > 0) cut = here;
        if (w > width && cut != std::string_view::npos) break;
      }
      if (cut == std::string_view::npos) break;  // one long word: let it run over
      lines_.push_back(para.substr(0, cut));
      // The space at the cut is dropped; spaces and tabs are one byte long.
      para = para.substr(cut + 1);
    }
    lines_.push_back(para);
    start = end + 1;
  }

  const float line_h = line_height(font_size);
  const float block = line_h * static_cast<float>(lines_.size() - 1) + (ascent_ - descent_) * scale;
  // The alignment counts row by row: 5 is row 1, column 2, centred vertically and set right. Here
  // y grows upwards from the box's bottom edge.
  const int row = static_cast<int>(align) / 3, column = static_cast<int>(align) % 3;
  float top = height;  // y of the block's top edge
  if (row == 1) top = height - (height - block) * 0.5f;
  if (row == 2) top = block;
  float baseline = top - ascent_ * scale;
  for (std::string_view line : lines_) {
    const float w = line_width(line, scale);
    float x = column == 0 ? 0 : column == 1 ? (width - w) * 0.5f : width - w;
    for (size_t at = 0; at < line.size();) {
      const uint32_t c = next_codepoint(line, at);
      const Glyph& g = glyph(c);
      if (!is_space(c) && g.x1 > g.x0) {
        // Glyph y runs downwards, so y1 gives the lower edge and goes with v1: y0 = -10 and y1 = 2
        // on a baseline of 20 at scale 1 span 18 to 30.
        out.push_back({{x + g.x0 * scale, baseline - g.y1 * scale},
                       {x + g.x1 * scale, baseline - g.y0 * scale},
                       {g.u0, g.v1},
                       {g.u1, g.v0}});
      }
      x += g.advance * scale;
    }
    baseline -= line_h;
  }
}

}  // namespace fr

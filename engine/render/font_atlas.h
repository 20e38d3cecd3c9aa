// A TrueType font baked once into a one-channel glyph atlas (stb_truetype), and the layout of
// text into a box: lines, word wrapping and the nine alignments of UI text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui_draw_list.h"
#include "platform/math.h"

namespace fr {

class FontAtlas {
 public:
  struct GlyphQuad {
    Vec2 p0, p1;    // box coordinates: origin at the box's bottom left, y up, pixels
    Vec2 uv0, uv1;  // atlas coordinates of p0 and p1
  };

  // The last mip level text is drawn with: down to a sixteenth of the baked size text stays
  // smooth (smaller text is drawn from this level too).
  static constexpr int kMaxMipLevel = 4;
  // Empty texels between glyphs. A texel of mip level L spans 2^L texels of the atlas and
  // filtering reaches one and a half of those beyond a glyph's edge, so 2.5 x 2^L keeps every
  // level up to kMaxMipLevel from blending a neighbour's ink into the glyph's edge (a faint
  // sliver beside a letter).
  static constexpr int kPadding = (5 << kMaxMipLevel) / 2;

  // Bakes the Latin-1 characters; false (and nothing baked) when the font cannot be read.
  bool load(const std::string& ttf_path, float bake_pixels = 48, int atlas_size = 2048);
  bool loaded() const { return !bitmap_.empty(); }
  int atlas_size() const { return atlas_size_; }
  const std::vector<uint8_t>& bitmap() const { return bitmap_; }  // rows top to bottom

  float line_height(float font_size) const;
  float text_width(std::string_view utf8, float font_size) const;
  // Appends the glyphs of text laid out in a width x height box.
  void layout(std::string_view utf8, float font_size, float width, float height, UiTextAlign align,
              bool wrap, std::vector<GlyphQuad>& out) const;

 private:
  struct Glyph {
    float x0, y0, x1, y1;  // quad relative to the pen on the baseline, y down, baked pixels
    float u0, v0, u1, v1;
    float advance;
  };
  const Glyph& glyph(uint32_t codepoint) const;
  float line_width(std::string_view line, float scale) const;

  std::vector<uint8_t> bitmap_;
  std::vector<Glyph> glyphs_;  // codepoints 32..255; the unprintable ones are blank
  int atlas_size_ = 0;
  float bake_pixels_ = 48;
  float ascent_ = 0, descent_ = 0, line_gap_ = 0;  // baked pixels
  mutable std::vector<std::string_view> lines_;
};

// The next codepoint of a UTF-8 string (advancing at); malformed bytes read as '?'.
uint32_t next_codepoint(std::string_view s, size_t& at);

}  // namespace fr

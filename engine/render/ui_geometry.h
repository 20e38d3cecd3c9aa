// Turns the UI draw list into triangles: quads with their fill (horizontal or radial) and text
// laid out with the glyph atlas, batched by picture. No graphics library here; the GL backend
// uploads and draws the result.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/render/font_atlas.h"
#include "engine/ui/ui_draw_list.h"

namespace fr {

struct UiVertex {
  Vec2 position;  // pixels of the drawn picture, origin bottom left
  Vec2 uv;
  uint8_t color[4];
  float mode;  // 0 picture, 1 glyph coverage
};

struct UiBatch {
  enum class Source { none, texture, render_texture, font };
  Source source = Source::none;
  const Texture* texture = nullptr;
  std::string_view render_texture;  // points into the draw list
  uint32_t first = 0;               // vertices
  uint32_t count = 0;
};

class UiGeometry {
 public:
  // Builds the triangles of the list, scaled from its screen size to width x height pixels.
  void build(const UiDrawList& list, const FontAtlas* font, float width, float height);
  const std::vector<UiVertex>& vertices() const { return vertices_; }
  const std::vector<UiBatch>& batches() const { return batches_; }

 private:
  void quad(const UiDrawItem& item, Vec2 scale);
  void text(const UiDrawItem& item, const FontAtlas& font, Vec2 scale);
  void begin(UiBatch::Source source, const Texture* texture, std::string_view target);
  void triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c);

  std::vector<UiVertex> vertices_;
  std::vector<UiBatch> batches_;
  std::vector<FontAtlas::GlyphQuad> glyphs_;
};

}  // namespace fr

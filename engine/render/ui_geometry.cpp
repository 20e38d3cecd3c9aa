/*
 * Walks the draw list in order and appends triangles to one vertex array, while batches_ records
 * which stretch of it uses which picture. Each quad or text item first calls begin, which
 * continues the last batch or opens a new one, and then adds triangles that are counted into that
 * batch. Corners are scaled to target pixels before any geometry is made.
 */
#include "engine/render/ui_geometry.h"

#include <algorithm>
#include <cmath>

namespace fr {
namespace {

uint8_t byte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// A point of the item's rectangle from its (u, v) in 0..1 across it.
struct Frame {
  Vec2 origin, across, up;
  Vec4 uv_rect;
  Vec2 at(Vec2 uv) const { return origin + across * uv.x + up * uv.y; }
  Vec2 tex(Vec2 uv) const { return Vec2(uv_rect.x, uv_rect.y) + uv * Vec2(uv_rect.z, uv_rect.w); }
};

// Where a ray from the centre at the given direction leaves the unit square (0..1).
Vec2 square_edge(Vec2 dir) {
  // Stretches the direction until its larger part is 0.5: (0.707, 0.707) reaches the corner (1,
  // 1), and (0, -1) reaches (0.5, 0). The direction must not be zero.
  const float m = std::max(std::abs(dir.x), std::abs(dir.y));
  return Vec2(0.5f, 0.5f) + dir * (0.5f / m);
}

}  // namespace

void UiGeometry::build(const UiDrawList& list, const FontAtlas* font, float width, float height) {
  vertices_.clear();
  batches_.clear();
  // An unset screen size would divide by zero; the scale then stays 1.
  const Vec2 scale(list.screen_size.x > 0 ? width / list.screen_size.x : 1,
                   list.screen_size.y > 0 ? height / list.screen_size.y : 1);
  for (const UiDrawItem& item : list) {
    if (item.color.a <= 0) continue;
    if (item.kind == UiDrawItem::Kind::quad) {
      quad(item, scale);
    } else if (font && font->loaded()) {
      text(item, *font, scale);
    }
  }
}

void UiGeometry::begin(UiBatch::Source source, const Texture* texture, std::string_view target) {
  // Only the last batch is considered for joining. Reaching back to an earlier one with the same
  // picture would change the drawing order of overlapping items.
  if (!batches_.empty()) {
    const UiBatch& b = batches_.back();
    if (b.source == source && b.texture == texture && b.render_texture == target) return;
  }
  UiBatch b;
  b.source = source;
  b.texture = texture;
  b.render_texture = target;
  b.first = static_cast<uint32_t>(vertices_.size());
  batches_.push_back(b);
}

void UiGeometry::triangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  vertices_.push_back(a);
  vertices_.push_back(b);
  vertices_.push_back(c);
  // Needs an open batch, so begin must have been called before.
  batches_.back().count += 3;
}

void UiGeometry::quad(const UiDrawItem& item, Vec2 scale) {
  const float fill =
      item.fill_method == UiFillMethod::none ? 1 : std::clamp(item.fill_amount, 0.0f, 1.0f);
  // Leaves before begin, so an empty item adds no batch.
  if (fill <= 0) return;
  if (!item.render_texture.empty()) {
    begin(UiBatch::Source::render_texture, nullptr, item.render_texture);
  } else if (item.texture) {
    begin(UiBatch::Source::texture, item.texture, {});
  } else {
    begin(UiBatch::Source::none, nullptr, {});
  }
  // Corner 0 is the origin, corner 3 lies across from it and corner 1 above it. Corner 2 is not
  // read: the shape is taken as a parallelogram, which allows rotated items.
  const Vec2 c0 = item.corners[0] * scale, c1 = item.corners[1] * scale,
             c3 = item.corners[3] * scale;
  const Frame f{c0, c3 - c0, c1 - c0, item.uv_rect};
  const uint8_t rgba[4] = {byte(item.color.r), byte(item.color.g), byte(item.color.b),
                           byte(item.color.a)};
  auto vertex = [&](Vec2 uv) {
    return UiVertex{f.at(uv), f.tex(uv), {rgba[0], rgba[1], rgba[2], rgba[3]}, 0};
  };

  // A full circle is just the whole rectangle, so it takes the two-triangle path below.
  if (item.fill_method == UiFillMethod::radial360 && fill < 1) {
    // A fan from the centre: from the origin edge's midpoint, every 45 degrees meets a corner
    // or an edge midpoint, so straight pieces of the border join the fan's points.
    static const Vec2 kStart[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    // The starts are bottom, right, top and left, picked by the numeric value of the origin; the
    // mask keeps the index within the four.
    const Vec2 start = kStart[static_cast<int>(item.fill_origin) & 3];
    const float sweep = fill * 2 * kPi;
    // With y pointing up a positive angle turns anticlockwise, so clockwise needs the minus sign.
    const float turn = item.fill_clockwise ? -1.0f : 1.0f;
    auto direction = [&](float angle) {
      const float a = angle * turn, c = std::cos(a), s = std::sin(a);
      return Vec2(start.x * c - start.y * s, start.x * s + start.y * c);
    };
    const UiVertex centre = vertex({0.5f, 0.5f});
    float angle = 0;
    UiVertex prev = vertex(square_edge(direction(0)));
    while (angle < sweep) {
      // A fill of 0.3 sweeps 108 degrees in three triangles, ending at 45, 90 and 108. Longer
      // steps could cut across a corner.
      const float next = std::min(angle + kPi / 4, sweep);
      const UiVertex here = vertex(square_edge(direction(next)));
      triangle(centre, prev, here);
      prev = here;
      angle = next;
    }
    return;
  }

  float u0 = 0, u1 = 1;
  if (item.fill_method == UiFillMethod::horizontal) {
    if (item.fill_origin == UiFillOrigin::right) {
      // Filling a quarter from the right keeps u from 0.75 to 1; any other origin keeps 0 to 0.25.
      u0 = 1 - fill;
    } else {
      u1 = fill;
    }
  }
  const UiVertex a = vertex({u0, 0}), b = vertex({u0, 1}), c = vertex({u1, 1}), d = vertex({u1, 0});
  triangle(a, b, c);
  triangle(a, c, d);
}

void UiGeometry::text(const UiDrawItem& item, const FontAtlas& font, Vec2 scale) {
  if (item.text.empty()) return;
  const Vec2 c0 = item.corners[0] * scale, c1 = item.corners[1] * scale,
             c3 = item.corners[3] * scale;
  const float w = glm::length(c3 - c0), h = glm::length(c1 - c0);
  if (w <= 0 || h <= 0) return;
  // Unit vectors, so glyph positions laid out in pixels follow the item's rotation. Both lengths
  // were checked above, which rules out a division by zero.
  const Vec2 across = (c3 - c0) / w, up = (c1 - c0) / h;
  glyphs_.clear();
  font.layout(item.text, item.font_size * scale.y, w, h, item.align, item.wrap, glyphs_);
  // Text that yields no glyphs must not open a batch either.
  if (glyphs_.empty()) return;
  begin(UiBatch::Source::font, nullptr, {});
  const uint8_t rgba[4] = {byte(item.color.r), byte(item.color.g), byte(item.color.b),
                           byte(item.color.a)};
  auto vertex = [&](Vec2 p, Vec2 uv) {
    return UiVertex{c0 + across * p.x + up * p.y, uv, {rgba[0], rgba[1], rgba[2], rgba[3]}, 1};
  };
  for (const FontAtlas::GlyphQuad& g : glyphs_) {
    const UiVertex a = vertex(g.p0, g.uv0), b = vertex({g.p0.x, g.p1.y}, {g.uv0.x, g.uv1.y});
    const UiVertex c = vertex(g.p1, g.uv1), d = vertex({g.p1.x, g.p0.y}, {g.uv1.x, g.uv0.y});
    triangle(a, b, c);
    triangle(a, c, d);
  }
}

}  // namespace fr

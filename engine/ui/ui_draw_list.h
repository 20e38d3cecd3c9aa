// What the UI hands the renderer each frame: screen-space quads and text, back to front. The UI
// service fills the list during its own frame work (it is installed before the renderer, so the
// list is complete when the renderer draws) and the renderer only reads it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fr {

struct UiDrawItem {
  enum class Kind { quad, text };
  Kind kind = Kind::quad;

  // Corners in window pixels, origin bottom left, in the order bottom-left, top-left, top-right,
  // bottom-right (rotation and scale already applied). A quad maps its picture's uv_rect onto
  // them; a text item lays its lines out in this rectangle.
  Vec2 corners[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
  Color color{1, 1, 1, 1};  // alpha already multiplied by the groups above

  // Quads.
  const Texture* texture = nullptr;  // null and no render_texture: plain colour
  std::string render_texture;        // a camera's target texture by name (the minimap)
  Vec4 uv_rect{0, 0, 1, 1};          // x, y, width, height in texture coordinates
  UiFillMethod fill_method = UiFillMethod::none;
  float fill_amount = 1;                            // 0..1
  UiFillOrigin fill_origin = UiFillOrigin::bottom;  // horizontal: left unless right is given
  bool fill_clockwise = true;

  // Text.
  std::string text;      // UTF-8; '\n' breaks lines
  float font_size = 14;  // pixels
  UiTextAlign align = UiTextAlign::upper_left;
  bool wrap = true;  // break lines at spaces to fit the width

  // Makes the item a fresh one of the given kind but keeps the string buffers.
  void reset(Kind k) {
    std::string keep_text = std::move(text);
    std::string keep_target = std::move(render_texture);
    *this = UiDrawItem{};
    kind = k;
    keep_text.clear();
    keep_target.clear();
    text = std::move(keep_text);
    render_texture = std::move(keep_target);
  }
};

// The items of one frame. Items are reused from frame to frame, so filling it does not allocate
// once the UI has settled.
class UiDrawList {
 public:
  Vec2 screen_size{1920, 1080};  // window pixels the corners are given in

  void clear() { count_ = 0; }
  UiDrawItem& add(UiDrawItem::Kind kind) {
    if (count_ == items_.size()) items_.emplace_back();
    UiDrawItem& item = items_[count_++];
    item.reset(kind);
    return item;
  }
  UiDrawItem& add_quad() { return add(UiDrawItem::Kind::quad); }
  UiDrawItem& add_text() { return add(UiDrawItem::Kind::text); }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const UiDrawItem& operator[](size_t i) const { return items_[i]; }
  const UiDrawItem* begin() const { return items_.data(); }
  const UiDrawItem* end() const { return items_.data() + count_; }

 private:
  std::vector<UiDrawItem> items_;
  size_t count_ = 0;
};

// Implemented by the service that fills the list (the UI service); the renderer finds it among
// the world's services, so neither side links against the other.
class UiDrawListSource {
 public:
  virtual ~UiDrawListSource() = default;
  virtual const UiDrawList* ui_draw_list() const = 0;
};

// This frame's UI, or null when no service provides one.
inline const UiDrawList* ui_draw_list(World& world) {
  auto* source = world.find_service<UiDrawListSource>();
  return source ? source->ui_draw_list() : nullptr;
}

}  // namespace fr

// Field declarations and checks of the UI components, and the layout queries of UiRect.
#include <string>

#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_service.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fr {

// Each string here is also the name validate() uses in its messages, so a renamed field has to
// change in both places.
void Canvas::declare(Fields<Canvas>& f) {
  f.field("referenceResolution", &Canvas::reference_resolution)
      .field("matchWidthOrHeight", &Canvas::match_width_or_height)
      .field("turnForPortrait", &Canvas::turn_for_portrait)
      .field("expand", &Canvas::expand)
      .field("minUnitDp", &Canvas::min_unit_dp)
      .field("minShorterSide", &Canvas::min_shorter_side)
      .field("sortOrder", &Canvas::sort_order);
}

// An empty string means no problem. The checks are written as negated comparisons so that a NaN,
// which fails any ordered comparison, is rejected too. Zero passes for minUnitDp and
// minShorterSide, where it switches that limit off in canvas_scale().
std::string Canvas::validate() const {
  if (!(reference_resolution.x > 0 && reference_resolution.y > 0)) {
    return "referenceResolution must be positive";
  }
  if (!(match_width_or_height >= 0 && match_width_or_height <= 1)) {
    return "matchWidthOrHeight must lie between 0 and 1";
  }
  if (!(min_unit_dp >= 0)) return "minUnitDp must not be negative";
  if (!(min_shorter_side >= 0)) return "minShorterSide must not be negative";
  return {};
}

// layout() walks only the canvases registered here. In a world without the UI service the canvas
// is simply not listed.
void Canvas::on_enable() {
  if (UiService* s = ui_service(world())) s->add_canvas(*this);
}

// The service keeps plain pointers, so a canvas has to leave its list here; otherwise layout()
// would go on visiting it.
void Canvas::on_disable() {
  if (UiService* s = ui_service(world())) s->remove_canvas(*this);
}

void UiRect::declare(Fields<UiRect>& f) {
  f.field("anchorMin", &UiRect::anchor_min)
      .field("anchorMax", &UiRect::anchor_max)
      .field("pivot", &UiRect::pivot)
      .field("anchoredPosition", &UiRect::anchored_position)
      .field("sizeDelta", &UiRect::size_delta);
}

// The size is in the element's own units, before scale and rotation, and is zero under no canvas.
// The frame is recomputed from the root canvas on each call, so it reflects the current anchors
// and screen.
Vec2 UiRect::rect_size() const {
  UiFrame f;
  return frame_of(object(), world().input().screen_size(), f) ? f.size() : Vec2(0, 0);
}

// Gives window pixels in the corner order of UiFrame::corners(). Under no canvas the four corners
// are set to zero, so the caller never reads unset values.
void UiRect::screen_corners(Vec2 out[4]) const {
  UiFrame f;
  if (frame_of(object(), world().input().screen_size(), f)) {
    f.corners(out);
  } else {
    for (int i = 0; i < 4; ++i)
      out[i] = {0, 0};
  }
}

Vec2 UiRect::screen_center() const {
  Vec2 c[4];
  screen_corners(c);
  // Corners 0 and 2 are diagonal, and the frame's map is affine, so their midpoint is the centre
  // even of a rotated element. It is not the pivot unless the pivot is (0.5, 0.5).
  return (c[0] + c[2]) * 0.5f;
}

void NarrowRect::declare(Fields<NarrowRect>& f) {
  f.field("belowAspect", &NarrowRect::below_aspect)
      .field("anchorMin", &NarrowRect::anchor_min)
      .field("anchorMax", &NarrowRect::anchor_max)
      .field("pivot", &NarrowRect::pivot)
      .field("anchoredPosition", &NarrowRect::anchored_position)
      .field("sizeDelta", &NarrowRect::size_delta);
}

// The comparison is strict: with below_aspect 0.75 a 600x1000 screen (0.6) qualifies and a
// 768x1024 one (exactly 0.75) does not. The size tests come first to keep the division away from a
// zero height.
bool NarrowRect::applies(Vec2 screen) const {
  return enabled() && screen.x > 0 && screen.y > 0 && screen.x / screen.y < below_aspect;
}

std::string NarrowRect::validate() const {
  if (!(below_aspect > 0)) return "belowAspect must be positive";
  // child_frame() returns the parent's frame for an object without a UiRect before it looks for a
  // NarrowRect, so alone this component would place nothing.
  if (!get_component<UiRect>()) return "needs a UiRect on the same object";
  return {};
}

void CanvasGroup::declare(Fields<CanvasGroup>& f) {
  f.field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocks_raycasts);
}

// Group alphas are multiplied down the tree, so within 0 to 1 a group can fade its contents but
// never brighten them.
std::string CanvasGroup::validate() const {
  return range_problem("alpha", alpha, 0, 1);
}

void Image::declare(Fields<Image>& f) {
  f.field("color", &Image::color)
      .field("sprite", &Image::sprite)
      .field("renderTexture", &Image::render_texture)
      .field("fillMethod", &Image::fill_method)
      .field("fillAmount", &Image::fill_amount)
      .field("fillOrigin", &Image::fill_origin)
      .field("fillClockwise", &Image::fill_clockwise)
      .field("outlineColor", &Image::outline_color)
      .field("outlineWidth", &Image::outline_width)
      .field("raycastTarget", &Image::raycast_target);
}

// Checks the declared values; fill_draw_list() clamps the fill amount once more when it draws. An
// outline width of zero is valid and draws no outline.
std::string Image::validate() const {
  if (!(fill_amount >= 0 && fill_amount <= 1)) return "fillAmount must lie between 0 and 1";
  if (!(outline_width >= 0)) return "outlineWidth must not be negative";
  return {};
}

void Text::declare(Fields<Text>& f) {
  f.field("text", &Text::text)
      .field("fontSize", &Text::font_size)
      .field("color", &Text::color)
      .field("alignment", &Text::alignment)
      .field("wrap", &Text::wrap)
      .field("raycastTarget", &Text::raycast_target);
}

std::string Text::validate() const {
  if (!(font_size > 0)) return "fontSize must be positive";
  return {};
}

void Button::declare(Fields<Button>& f) {
  f.field("onClick", &Button::on_click).field("interactable", &Button::interactable);
}

std::string Button::validate() const {
  // The prefix names the field at fault. An empty result must stay empty, since a bare "onClick "
  // would count as a problem.
  std::string problem = check(on_click);
  return problem.empty() ? problem : "onClick " + problem;
}

}  // namespace fr

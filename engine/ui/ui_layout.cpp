/*
 * Turns anchors, pivots and transforms into affine frames, each built from its parent's.
 * canvas_frame() starts the chain with a plain scale from canvas_scale(), and child_frame() adds
 * one level. frame_of() climbs from a single object to its root canvas and composes the frames on
 * the way back down. A finished frame maps both ways: corners() goes to pixels, and to_local()
 * inverts the map for hit tests. Nothing is cached, so results follow the components as they are
 * now.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/world.h"

namespace fr {

// Solves the 2x2 system by Cramer's rule. When the axes are parallel or zero there is no inverse,
// and local is left untouched.
bool UiFrame::to_local(Vec2 screen, Vec2& local) const {
  const float det = x_axis.x * y_axis.y - y_axis.x * x_axis.y;
  if (std::fabs(det) < 1e-12f) return false;
  const Vec2 d = screen - origin;
  local.x = (d.x * y_axis.y - d.y * y_axis.x) / det;
  local.y = (x_axis.x * d.y - x_axis.y * d.x) / det;
  return true;
}

// Testing in local units makes a rotated element hit exactly, not by its bounding box. Edges count
// as inside, and a rectangle with a negative size contains nothing.
bool UiFrame::contains(Vec2 screen) const {
  Vec2 p;
  if (!to_local(screen, p)) return false;
  return p.x >= rect_min.x && p.x <= rect_max.x && p.y >= rect_min.y && p.y <= rect_max.y;
}

void UiFrame::corners(Vec2 out[4]) const {
  out[0] = to_screen(rect_min);
  out[1] = to_screen({rect_min.x, rect_max.y});
  out[2] = to_screen(rect_max);
  out[3] = to_screen({rect_max.x, rect_min.y});
}

float canvas_scale(const Canvas& canvas, Vec2 screen) {
  Vec2 ref = canvas.reference_resolution;
  // The fallback of 1 also keeps canvas_frame() from dividing by zero.
  if (!(ref.x > 0 && ref.y > 0 && screen.x > 0 && screen.y > 0)) return 1;
  float m = clamp01(canvas.match_width_or_height);
  // The weight flips along with the sides so that it stays on the same reference side. With
  // 1920x1080 and m = 1, a 1080x1920 screen gets reference 1080x1920 and m = 0, which still
  // matches the 1080 side: scale 1.
  if (canvas.turn_for_portrait && screen.y > screen.x) {
    ref = {ref.y, ref.x};
    m = 1 - m;
  }
  // The smaller ratio lets the whole reference area fit. This returns early, so min_unit_dp has no
  // effect on an expanding canvas.
  if (canvas.expand) return std::min(screen.x / ref.x, screen.y / ref.y);
  // Blending in log space keeps a half-way match fair to both sides: a screen twice as wide and
  // half as high as the reference stays at scale 1.
  const float log_w = std::log2(screen.x / ref.x);
  const float log_h = std::log2(screen.y / ref.y);
  const float matched = std::exp2(log_w + (log_h - log_w) * m);
  if (!(canvas.min_unit_dp > 0)) return matched;
  // Example: min_unit_dp 0.5 at 3 pixels per dp asks for 1.5 pixels a unit. On a shorter side of
  // 1080 pixels, min_shorter_side 900 lowers that to 1080 / 900 = 1.2, so the minimum cannot leave
  // too few units across.
  float least = canvas.min_unit_dp * canvas.world().input().pixels_per_dp();
  if (canvas.min_shorter_side > 0)
    least = std::min(least, std::min(screen.x, screen.y) / canvas.min_shorter_side);
  return std::max(matched, least);
}

UiFrame canvas_frame(const Canvas& canvas, Vec2 screen) {
  const float s = canvas_scale(canvas, screen);
  UiFrame f;
  f.x_axis = {s, 0};
  f.y_axis = {0, s};
  f.rect_max = screen / s;
  f.screen_size = screen;
  return f;
}

NarrowRect* narrow_rect_in_effect(const GameObject& object, Vec2 screen) {
  NarrowRect* n = object.get_component<NarrowRect>();
  return n && n->applies(screen) ? n : nullptr;
}

namespace {

// The frame of an element placed by this rectangle (a UiRect or a NarrowRect) in its parent's.
template <class Rect>
UiFrame placed_frame(const UiFrame& parent, const Rect& r, const Transform& t) {
  const Vec2 psize = parent.size();
  const Vec2 amin = parent.rect_min + r.anchor_min * psize;
  const Vec2 amax = parent.rect_min + r.anchor_max * psize;
  // With anchors 0.25 and 0.75 in a parent 400 wide, the span is 200, and a size_delta of -20
  // makes the size 180. Equal anchors leave size_delta as the whole size.
  const Vec2 size = (amax - amin) + r.size_delta;
  const Vec2 pivot_at = amin + (amax - amin) * r.pivot + r.anchored_position;

  const Quat q = t.local_rotation();
  const Vec3 s = t.local_scale();
  // The element's axes in its parent's units: rotated and scaled, then seen straight on.
  const Vec3 ax = rotate(q, Vec3(s.x, 0, 0));
  const Vec3 ay = rotate(q, Vec3(0, s.y, 0));

  UiFrame f;
  f.origin = parent.to_screen(pivot_at);
  // Going through the parent's axes turns the element's axes into pixels and accumulates rotation
  // and scale down the tree.
  f.x_axis = ax.x * parent.x_axis + ax.y * parent.y_axis;
  f.y_axis = ay.x * parent.x_axis + ay.y * parent.y_axis;
  // The local origin is the pivot, so rotation and scale act about it: a width of 180 with pivot
  // 0.5 runs from -90 to 90.
  f.rect_min = -r.pivot * size;
  f.rect_max = (Vec2(1, 1) - r.pivot) * size;
  f.screen_size = parent.screen_size;
  return f;
}

}  // namespace

UiFrame child_frame(const UiFrame& parent, const GameObject& child) {
  const UiRect* r = child.get_component<UiRect>();
  // Without a UiRect the object's own Transform is ignored as well; its children are laid out as
  // if directly in the parent's frame.
  if (!r) return parent;
  if (const NarrowRect* n = narrow_rect_in_effect(child, parent.screen_size)) {
    return placed_frame(parent, *n, child.transform());
  }
  return placed_frame(parent, *r, child.transform());
}

const Canvas* root_canvas(const GameObject& object) {
  const Canvas* found = nullptr;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    // Later finds overwrite earlier ones, so the topmost canvas wins.
    if (const Canvas* c = t->object().get_component<Canvas>()) found = c;
  }
  return found;
}

namespace {

// Recurses up to the canvas object first, then applies child_frame() once per level while
// unwinding, since a frame needs its parent's finished.
bool frame_below(const GameObject& object, const GameObject& canvas_object, const Canvas& canvas,
                 Vec2 screen, UiFrame& out) {
  if (&object == &canvas_object) {
    out = canvas_frame(canvas, screen);
    return true;
  }
  const Transform* parent = object.transform().parent();
  if (!parent) return false;
  UiFrame p;
  if (!frame_below(parent->object(), canvas_object, canvas, screen, p)) return false;
  out = child_frame(p, object);
  return true;
}

}  // namespace

bool frame_of(const GameObject& object, Vec2 screen, UiFrame& out) {
  const Canvas* canvas = root_canvas(object);
  if (!canvas) return false;
  return frame_below(object, canvas->object(), *canvas, screen, out);
}

}  // namespace fr

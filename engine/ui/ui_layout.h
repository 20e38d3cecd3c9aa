// Where UI elements sit on screen: the frame of an element (its rectangle in its own units and
// the affine map from those units to screen pixels), worked out from its canvas down.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace fr {

struct UiFrame {
  // screen = origin + local.x * x_axis + local.y * y_axis
  Vec2 origin{0, 0};
  Vec2 x_axis{1, 0};
  Vec2 y_axis{0, 1};
  Vec2 rect_min{0, 0};  // the element's rectangle in its local units
  Vec2 rect_max{0, 0};
  Vec2 screen_size{0, 0};  // the screen it was laid out on, in pixels

  Vec2 to_screen(Vec2 local) const { return origin + local.x * x_axis + local.y * y_axis; }
  // False when the frame is squashed flat (a zero scale), which nothing can hit.
  bool to_local(Vec2 screen, Vec2& local) const;
  bool contains(Vec2 screen) const;
  Vec2 size() const { return rect_max - rect_min; }
  // Bottom-left, top-left, top-right, bottom-right.
  void corners(Vec2 out[4]) const;
  // Screen pixels per local unit, measured along the vertical axis (font sizes follow it).
  float vertical_scale() const { return glm::length(y_axis); }
};

// Screen pixels per reference unit for a canvas on a screen of that size (and the density the
// input reports, for a canvas with a least unit size).
float canvas_scale(const Canvas& canvas, Vec2 screen);
// The canvas's own frame: the whole screen in reference units.
UiFrame canvas_frame(const Canvas& canvas, Vec2 screen);
// The frame of a child object inside its parent's frame (the parent's frame itself when the
// child has no UiRect). A NarrowRect on the child places it instead of its UiRect on a narrow
// screen.
UiFrame child_frame(const UiFrame& parent, const GameObject& child);
// The NarrowRect that places the object on a screen of that size, or null when its UiRect does.
NarrowRect* narrow_rect_in_effect(const GameObject& object, Vec2 screen);

// The outermost canvas above or on the object, or null.
const Canvas* root_canvas(const GameObject& object);
// The object's frame, worked out from its root canvas down; false when it is under no canvas.
bool frame_of(const GameObject& object, Vec2 screen, UiFrame& out);

}  // namespace fr

/*
 * Keeps a flat, back-to-front list of laid-out elements, nodes_, from which both hit tests and
 * drawing are answered. layout() rebuilds it by walking the root canvases; hits(), control_at()
 * and fill_draw_list() only read it, so it has to be current before they run. In the input step a
 * press records a Grab, and later events of that pointer go to the grabbed control wherever the
 * pointer moves, until release() drops the grab. Drawing lays out afresh and copies the visible
 * elements into the draw list.
 */
#include "engine/ui/ui_service.h"

#include <algorithm>

#include "platform/input.h"

namespace fr {

UiService* ui_service(World& world) {
  return world.find_service<UiService>();
}
const UiService* ui_service(const World& world) {
  return world.find_service<UiService>();
}

namespace {

// The control a pointer on this object works: the nearest on it or above it.
Component* control_above(GameObject& object) {
  // A press on a plain child, such as a button's label, climbs to the control that holds it. On
  // one object a Joystick wins over a TouchButton, and that over a Button.
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    GameObject& o = t->object();
    if (auto* j = o.get_component<Joystick>()) return j;
    if (auto* b = o.get_component<TouchButton>()) return b;
    if (auto* b = o.get_component<Button>()) return b;
  }
  return nullptr;
}

// A control is a target even without an image and even when disabled. Whether it may be used is
// left to usable(), so a disabled button still covers what lies behind it.
bool is_hit_target(const GameObject& o, const Image* image, const Text* text) {
  if (image && image->enabled() && image->raycast_target) return true;
  if (text && text->enabled() && text->raycast_target) return true;
  return o.get_component<Button>() || o.get_component<Joystick>() || o.get_component<TouchButton>();
}

}  // namespace

// The order of registration matters: it settles ties in sort_order, and scale() falls back on the
// first entry.
void UiService::add_canvas(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) {
    canvases_.push_back(&canvas);
  }
}

void UiService::remove_canvas(Canvas& canvas) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &canvas), canvases_.end());
}

// An object under no canvas, or a null one, gets the scale of the first registered canvas, and 1
// when there is none.
float UiService::scale(const GameObject* object) const {
  const Canvas* c = object ? root_canvas(*object) : nullptr;
  if (!c && !canvases_.empty()) c = canvases_.front();
  return c ? canvas_scale(*c, screen_size()) : 1.0f;
}

// --- layout ----------------------------------------------------------------------------------

const std::vector<UiService::Node>& UiService::layout() {
  // Clearing keeps the capacity of both vectors, so a settled UI is laid out without new
  // allocations here.
  nodes_.clear();
  sorted_.clear();
  for (Canvas* c : canvases_) {
    // A canvas inside another canvas is one of its elements.
    const Transform* parent = c->transform().parent();
    // It is reached through its parent's children; listing it as a root too would add its elements
    // twice.
    if (parent && root_canvas(parent->object())) continue;
    if (!c->object().active_in_hierarchy()) continue;
    sorted_.push_back(c);
  }
  // Insertion sort: stable, and it keeps the frame free of allocations.
  for (size_t i = 1; i < sorted_.size(); ++i) {
    // The strict comparison leaves equal orders in place: canvases A(5), B(0), C(5) become B, A,
    // C.
    for (size_t j = i; j > 0 && sorted_[j - 1]->sort_order > sorted_[j]->sort_order; --j) {
      std::swap(sorted_[j - 1], sorted_[j]);
    }
  }
  const Vec2 screen = screen_size();
  for (Canvas* c : sorted_)
    visit(c->object(), canvas_frame(*c, screen), 1, true, true);
  return nodes_;
}

// Adds the object before its children, which makes nodes_ run back to front. Alpha and flags are
// passed by value, so a group affects its own subtree and not its siblings. An early return drops
// the whole subtree from both drawing and hit tests.
void UiService::visit(GameObject& object, const UiFrame& frame, float alpha, bool interactable,
                      bool blocks) {
  if (!object.active_in_hierarchy() || object.destroyed()) return;
  if (object.get_component<TouchControlsOnly>() && !world_.touch_controls_wanted()) return;
  // The group is applied before the node is filled in, so it covers its own object too. Nested
  // alphas multiply: 0.5 inside 0.5 gives 0.25.
  if (const CanvasGroup* g = object.get_component<CanvasGroup>()) {
    alpha *= g->alpha;
    interactable = interactable && g->interactable;
    blocks = blocks && g->blocks_raycasts;
  }
  Node n;
  n.object = &object;
  n.frame = frame;
  n.alpha = alpha;
  n.interactable = interactable;
  n.blocks = blocks;
  n.image = object.get_component<Image>();
  n.text = object.get_component<Text>();
  n.hit_target = is_hit_target(object, n.image, n.text);
  nodes_.push_back(n);
  for (Transform* child : object.transform().children()) {
    visit(child->object(), child_frame(frame, child->object()), alpha, interactable, blocks);
  }
}

// --- hit tests -------------------------------------------------------------------------------

void UiService::hits(Vec2 screen, std::vector<GameObject*>& out) const {
  out.clear();
  // Walks the drawing order in reverse so that the front-most element comes first, which
  // control_at() relies on. The decrement sits in the test because i is unsigned.
  for (size_t i = nodes_.size(); i-- > 0;) {
    const Node& n = nodes_[i];
    // Only blocks matters here, not interactable: a group that is merely not interactable still
    // stops the pointer from reaching what lies behind.
    if (n.hit_target && n.blocks && n.frame.contains(screen)) out.push_back(n.object);
  }
}

// Lays out first, so the answer reflects changes made since the last layout. The old contents of
// out are replaced.
void UiService::raycast(Vec2 screen, std::vector<GameObject*>& out) {
  layout();
  hits(screen, out);
}

bool UiService::is_pointer_over_ui() {
  const Input& in = world_.input();
  // While there are touches, the first one stands for the pointer and the mouse position is
  // ignored.
  const Vec2 p = in.touches().empty() ? in.mouse_position() : in.touches().front().position;
  raycast(p, scratch_hits_);
  return !scratch_hits_.empty();
}

bool UiService::owns_touch(int touch_id) const {
  for (const Grab& g : grabs_) {
    if (g.pointer == touch_id && g.control) return true;
  }
  return false;
}

// An empty reference or a control of another type casts to null and is skipped.
bool UiService::button_held(const std::string& name) const {
  for (const Grab& g : grabs_) {
    auto* b = dynamic_cast<TouchButton*>(g.control.get());
    if (b && b->held() && b->button == name) return true;
  }
  return false;
}

// --- pointers --------------------------------------------------------------------------------

Component* UiService::control_at(Vec2 screen) {
  // Reads nodes_ as they stand, so the caller must have laid out beforehand; after_input() does so
  // before it handles pointers.
  hits(screen, scratch_hits_);
  // Only the front-most element counts: a panel over a button keeps the button from the finger.
  return scratch_hits_.empty() ? nullptr : control_above(*scratch_hits_.front());
}

// Asks the live components instead of the node flags, so it also holds for a grabbed control that
// has dropped out of the layout. One group above that is not interactable or does not block
// raycasts is enough to refuse.
bool UiService::usable(const Component& control) const {
  const GameObject& o = control.object();
  if (!o.active_in_hierarchy() || o.destroyed() || !control.enabled()) return false;
  if (auto* b = dynamic_cast<const Button*>(&control); b && !b->interactable) return false;
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    if (const CanvasGroup* g = t->object().get_component<CanvasGroup>()) {
      if (!g->interactable || !g->blocks_raycasts) return false;
    }
  }
  return true;
}

// The result points into grabs_ and is invalid once a grab is added or released.
UiService::Grab* UiService::grab_of(int pointer) {
  for (Grab& g : grabs_) {
    if (g.pointer == pointer) return &g;
  }
  return nullptr;
}

// When the front-most control is unusable the press is lost; nothing behind it is tried.
void UiService::press(int pointer, Vec2 screen) {
  Component* c = control_at(screen);
  if (!c || !usable(*c)) return;
  if (auto* j = dynamic_cast<Joystick*>(c)) {
    if (j->held()) return;  // a second finger on a held stick does nothing
    grabs_.push_back({pointer, c});
    j->pointer_down(pointer, screen);
  } else if (auto* b = dynamic_cast<TouchButton*>(c)) {
    if (b->held()) return;
    grabs_.push_back({pointer, c});
    b->pointer_down(pointer);
  } else {
    // A Button is only remembered here; whether this becomes a click is decided in release().
    grabs_.push_back({pointer, c});
  }
}

// Buttons take no notice of movement, so a pointer may leave one and come back before it is
// released.
void UiService::drag(Grab& g, Vec2 screen) {
  if (auto* j = dynamic_cast<Joystick*>(g.control.get())) j->pointer_drag(screen);
}

// screen: where the pointer came up, or null when the control is taken away from it.
void UiService::release(size_t grab_index, const Vec2* screen) {
  // The grab is copied and erased before the control is told, so code run by click() finds the
  // pointer already free and cannot disturb an entry still in use.
  Grab g = grabs_[grab_index];
  grabs_.erase(grabs_.begin() + static_cast<std::ptrdiff_t>(grab_index));
  Component* c = g.control.get();
  if (!c) return;
  if (auto* j = dynamic_cast<Joystick*>(c)) {
    j->pointer_up();
  } else if (auto* b = dynamic_cast<TouchButton*>(c)) {
    b->pointer_up();
  } else if (auto* button = dynamic_cast<Button*>(c)) {
    // A click needs the pointer to come up over the button it went down on.
    if (screen && usable(*button) && control_at(*screen) == button) button->click();
  }
}

void UiService::after_input(World& world) {
  // The layout answers where pointers are; with no pointer down, coming down or held, this step
  // asks nothing of it (drawing lays out again later in the frame).
  Input& in = world.input();
  if (!grabs_.empty() || !in.touches().empty() || in.mouse_button_down(0)) layout();
  // Controls that became unusable (hidden, switched off, their group made passive) let go at
  // once, so a panel that is faded out takes no more input.
  for (size_t i = grabs_.size(); i-- > 0;) {
    Component* c = grabs_[i].control.get();
    if (!c || !usable(*c)) release(i, nullptr);
  }

  for (const Touch& t : in.touches()) {
    Grab* g = grab_of(t.id);
    switch (t.phase) {
      case TouchPhase::began:
        // A touch that already holds a control cannot grab a second one.
        if (!g) press(t.id, t.position);
        break;
      case TouchPhase::moved:
      case TouchPhase::stationary:
        // A touch that began off any control has no grab, so sliding onto a stick or button does
        // not work it.
        if (g) drag(*g, t.position);
        break;
      case TouchPhase::ended:
      case TouchPhase::canceled:
        if (g) {
          const Vec2 p = t.position;
          // The index is taken before the call, because release() erases the entry g points to.
          const size_t i = static_cast<size_t>(g - grabs_.data());
          // A canceled touch passes null, so it lets go without clicking.
          release(i, t.phase == TouchPhase::ended ? &p : nullptr);
        }
        break;
    }
  }
  // A touch that vanished without an end lets go too.
  for (size_t i = grabs_.size(); i-- > 0;) {
    const int id = grabs_[i].pointer;
    // The mouse is not among the touches, so without this skip its grab would be dropped in every
    // step.
    if (id == Joystick::kMousePointer) continue;
    bool present = false;
    for (const Touch& t : in.touches())
      present = present || t.id == id;
    if (!present) release(i, nullptr);
  }

  // The mouse, unless it is locked to the camera.
  Grab* m = grab_of(Joystick::kMousePointer);
  // The mouse grab is looked up after the touch loops, since these may erase entries and move the
  // others.
  const Vec2 mp = in.mouse_position();
  if (in.cursor_locked) {
    // Locking the cursor drops a held control without a click, and no new press starts while the
    // lock lasts.
    if (m) release(static_cast<size_t>(m - grabs_.data()), nullptr);
  } else if (m) {
    if (in.mouse_button(0)) {
      drag(*m, mp);
    } else {
      // Passing the position lets a button click if the mouse came up over it.
      release(static_cast<size_t>(m - grabs_.data()), &mp);
    }
  } else if (in.mouse_button_down(0)) {
    press(Joystick::kMousePointer, mp);
  }
}

// --- drawing ---------------------------------------------------------------------------------

void UiService::draw(World&) {
  // Elements may have moved since the input step, or that step may have skipped the layout, so
  // nodes_ is rebuilt before it is drawn.
  layout();
  fill_draw_list();
}

void UiService::add_outline(const Node& n, const Image& img) {
  const float a = img.outline_color.a * n.alpha;
  const Vec2 lo = n.frame.rect_min;
  const Vec2 hi = n.frame.rect_max;
  // The bands lie inside the rectangle, and half of each side is the limit so that opposite bands
  // cannot overlap. In a 100x10 rectangle a width of 8 becomes 5: top and bottom meet, and the
  // side bands have no height.
  const float w = std::min({img.outline_width, (hi.x - lo.x) / 2, (hi.y - lo.y) / 2});
  if (!(a > 0 && w > 0)) return;
  // Bottom, top, left and right bands, the sides between the other two.
  const Vec2 bands[4][2] = {{lo, {hi.x, lo.y + w}},
                            {{lo.x, hi.y - w}, hi},
                            {{lo.x, lo.y + w}, {lo.x + w, hi.y - w}},
                            {{hi.x - w, lo.y + w}, {hi.x, hi.y - w}}};
  // The side bands stop short of the other two, so no corner is painted twice and a translucent
  // outline keeps an even tone.
  for (const auto& band : bands) {
    UiDrawItem& q = list_.add_quad();
    q.corners[0] = n.frame.to_screen(band[0]);
    q.corners[1] = n.frame.to_screen({band[0].x, band[1].y});
    q.corners[2] = n.frame.to_screen(band[1]);
    q.corners[3] = n.frame.to_screen({band[1].x, band[0].y});
    q.color = img.outline_color;
    q.color.a = a;
  }
}

void UiService::fill_draw_list() {
  list_.clear();
  list_.screen_size = screen_size();
  for (const Node& n : nodes_) {
    // Skips drawing only; a fully faded element can still be hit unless its groups stop blocking
    // raycasts.
    if (n.alpha <= 0) continue;
    if (const Image* img = n.image; img && img->enabled()) {
      const float a = img->color.a * n.alpha;
      if (a > 0) {
        UiDrawItem& q = list_.add_quad();
        n.frame.corners(q.corners);
        q.color = img->color;
        q.color.a = a;
        // A render texture takes precedence over a sprite. With neither, the quad keeps no texture
        // and is drawn in plain colour.
        if (!img->render_texture.empty()) {
          q.render_texture = img->render_texture;
        } else if (img->sprite) {
          q.texture = img->sprite->texture;
          q.uv_rect = img->sprite->uv_rect;
        }
        q.fill_method = img->fill_method;
        q.fill_amount = clamp01(img->fill_amount);
        q.fill_origin = img->fill_origin;
        q.fill_clockwise = img->fill_clockwise;
      }
      // Added after the fill so that it lies on top, and outside the alpha test so that an image
      // with a transparent fill can still show its outline.
      add_outline(n, *img);
    }
    // Text comes after the image of the same object, so a label is drawn over its own background.
    if (const Text* txt = n.text; txt && txt->enabled() && !txt->text.empty()) {
      const float a = txt->color.a * n.alpha;
      if (a > 0) {
        UiDrawItem& t = list_.add_text();
        n.frame.corners(t.corners);
        t.color = txt->color;
        t.color.a = a;
        t.text = txt->text;
        // Turns the size from local units into pixels: 20 units at a vertical scale of 1.5 become
        // 30.
        t.font_size = txt->font_size * n.frame.vertical_scale();
        t.align = txt->alignment;
        t.wrap = txt->wrap;
      }
    }
  }
}

}  // namespace fr

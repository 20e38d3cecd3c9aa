// The on-screen controls: the movement and emote sticks and the named touch buttons.
#include <string>

#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_service.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace fr {

namespace {

// A template because Joystick and EmoteStick each declare the same fields through their own Fields
// type.
template <class T>
void declare_stick(Fields<T>& f) {
  f.field("range", &Joystick::range)
      .field("deadZone", &Joystick::dead_zone)
      .field("floating", &Joystick::floating)
      .field("background", &Joystick::background)
      .field("handle", &Joystick::handle)
      .field("horizontalAxis", &Joystick::horizontal_axis)
      .field("verticalAxis", &Joystick::vertical_axis);
}

// The anchored position of the element's narrow layout when given, else of its UiRect.
Vec2& anchored_position(UiRect& rect, NarrowRect* narrow) {
  return narrow ? narrow->anchored_position : rect.anchored_position;
}

// The anchored position that places the element on a screen of that size.
Vec2& position_in_effect(UiRect& rect, Vec2 screen_size) {
  return anchored_position(rect, narrow_rect_in_effect(rect.object(), screen_size));
}

// Moves an element so that its pivot lands on a screen point.
void move_pivot_to(UiRect& rect, Vec2 screen, Vec2 screen_size) {
  const Transform* parent = rect.transform().parent();
  UiFrame own, outer;
  if (!parent || !frame_of(rect.object(), screen_size, own) ||
      !frame_of(parent->object(), screen_size, outer)) {
    return;
  }
  Vec2 from, to;
  if (!outer.to_local(own.origin, from) || !outer.to_local(screen, to)) return;
  position_in_effect(rect, screen_size) += to - from;
}

}  // namespace

void Joystick::declare(Fields<Joystick>& f) {
  declare_stick(f);
}

std::string Joystick::validate() const {
  // Written as a negated comparison so that NaN is rejected as well.
  if (!(range > 0)) return "range must be positive";
  if (!(dead_zone >= 0 && dead_zone < 1)) return "deadZone must lie in [0, 1)";
  for (const std::string* axis : {&horizontal_axis, &vertical_axis}) {
    if (!world().input().has_axis(*axis)) return "unknown input axis \"" + *axis + "\"";
  }
  return {};
}

void Joystick::pointer_down(int pointer, Vec2 screen) {
  pointer_ = pointer;
  const Vec2 screen_size = world().input().screen_size();
  UiRect* bg = background.get();
  if (!bg) bg = get_component<UiRect>();
  if (floating && bg) {
    home_narrow_ = narrow_rect_in_effect(bg->object(), screen_size) != nullptr;
    background_home_ = position_in_effect(*bg, screen_size);
    move_pivot_to(*bg, screen, screen_size);
  }
  centre_ = screen;
  UiFrame f;
  if (!floating && bg && frame_of(bg->object(), screen_size, f)) {
    centre_ = f.to_screen((f.rect_min + f.rect_max) * 0.5f);
  }
  pointer_drag(screen);
}

void Joystick::pointer_drag(Vec2 screen) {
  // The range follows the scale of what holds the stick, so a shrunken panel has a shorter one.
  float pixels_per_unit = 1;
  UiFrame f;
  const UiRect* bg = background.get();
  const GameObject& holder = bg ? bg->object() : object();
  const Transform* parent = holder.transform().parent();
  if (parent && frame_of(parent->object(), world().input().screen_size(), f)) {
    pixels_per_unit = f.vertical_scale();
  }
  Vec2 v(0, 0);
  // With range 50 and 2 pixels per unit, full deflection is 100 pixels: a drag of 60 gives 0.6 and
  // puts the handle at 30 units, while 200 gives 2, cut to 1 below. A scale of zero leaves the
  // stick centred.
  if (pixels_per_unit > 0) v = (screen - centre_) / (range * pixels_per_unit);
  const float len = glm::length(v);
  if (len > 1) v /= len;
  if (UiRect* h = handle.get()) h->anchored_position = v * range;
  // The handle still follows the finger inside the dead zone; only the reported value is zero.
  // Beyond it the value is not rescaled: with a dead zone of 0.2, a deflection of 0.3 reports 0.3.
  value_ = len > dead_zone ? v : Vec2(0, 0);
  feed(value_);
}

void Joystick::pointer_up() {
  if (pointer_ == kNoPointer) return;
  pointer_ = kNoPointer;
  value_ = {0, 0};
  if (UiRect* h = handle.get()) h->anchored_position = {0, 0};
  UiRect* bg = background.get();
  if (!bg) bg = get_component<UiRect>();
  if (floating && bg) {
    // Home again in the layout it left, even when the screen turned narrow or wide meanwhile.
    anchored_position(*bg, home_narrow_ ? bg->get_component<NarrowRect>() : nullptr) =
        background_home_;
  }
  feed(value_);
}

void Joystick::on_disable() {
  pointer_up();
}

void Joystick::feed(Vec2 v) {
  Input& in = world().input();
  in.set_virtual_axis(horizontal_axis, v.x);
  in.set_virtual_axis(vertical_axis, v.y);
}

EmoteStick::EmoteStick() {
  horizontal_axis = "EmoteX";
  vertical_axis = "EmoteY";
}

void EmoteStick::declare(Fields<EmoteStick>& f) {
  declare_stick(f);
}

void EmoteStick::pointer_down(int pointer, Vec2 screen) {
  // The flag is raised before the first axis values are fed and, in pointer_up(), lowered after
  // the final zeros, so it covers the whole gesture.
  world().input().set_emote_stick_held(true);
  Joystick::pointer_down(pointer, screen);
}

void EmoteStick::pointer_up() {
  if (!held()) return;
  Joystick::pointer_up();
  world().input().set_emote_stick_held(false);
}

void TouchButton::declare(Fields<TouchButton>& f) {
  f.field("button", &TouchButton::button);
}

std::string TouchButton::validate() const {
  if (!world().input().has_button(button)) return "unknown input button \"" + button + "\"";
  return {};
}

void TouchButton::pointer_down(int pointer) {
  pointer_ = pointer;
  world().input().set_virtual_button(button, true);
}

void TouchButton::pointer_up() {
  if (pointer_ == Joystick::kNoPointer) return;
  // Cleared first, so that button_held() below is asked with this button already released.
  pointer_ = Joystick::kNoPointer;
  // Two buttons may feed one name (the drone button on both control panels); the name stays
  // held while either is.
  const UiService* s = ui_service(world());
  // With no UI service there is nobody to ask, and the name is released at once.
  if (!s || !s->button_held(button)) world().input().set_virtual_button(button, false);
}

void TouchButton::on_disable() {
  // A button disabled while pressed releases its name here; if it was not pressed, pointer_up()
  // returns early.
  pointer_up();
}

}  // namespace fr

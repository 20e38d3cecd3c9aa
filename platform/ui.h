// The on-screen interface: screen-space canvases scaled for phones, laid-out elements, groups,
// images, text labels, buttons bound to behaviour methods by name, the on-screen controls that
// feed the virtual input, and a hit test of the elements under the pointer.
//
// Layout. A Canvas is a root of screen space; it is scaled so that its reference resolution
// (1920 x 1080) matches the screen by height: one reference unit is screen height / 1080 pixels.
// Every element below it has a UiRect: its anchors (fractions of the parent's rectangle), pivot,
// anchored position (of the pivot, from the anchors' reference point, in reference units) and size
// delta, plus its object's local scale and rotation (a z rotation turns it counter-clockwise on
// screen). An object without a UiRect takes its parent's rectangle. Screen positions are window
// pixels with the origin at the bottom left, as touches report them.
//
// Groups. A CanvasGroup's alpha multiplies down the tree; a group that is not interactable turns
// off the buttons and controls below it; a group that does not block raycasts lets the pointer
// through everything below it. Alpha never decides hit tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace fr {

class Texture;
class World;

// --- pictures --------------------------------------------------------------------------------

// A picture for UI images: a texture (an asset of the renderer, or none in runs without one) and
// the part of it to show. Loaded as the asset kind "sprite" from a texture path
// ("textures/ui/stick.png"); the same path always gives the same sprite.
struct Sprite {
  const Texture* texture = nullptr;
  Vec4 uv_rect{0, 0, 1, 1};  // x, y, width, height in texture coordinates
  std::string name;
};
template <>
struct AssetKind<Sprite> {
  static constexpr std::string_view name = "sprite";
};

enum class UiFillMethod { none, horizontal, radial360 };
inline const std::vector<std::string>& enum_names(UiFillMethod) {
  static const std::vector<std::string> names{"none", "horizontal", "radial360"};
  return names;
}

// Horizontal fills grow from the left (or right) edge; radial fills sweep from the bottom,
// right, top or left edge's midpoint direction around the centre.
enum class UiFillOrigin { bottom = 0, right = 1, top = 2, left = 3 };
inline const std::vector<std::string>& enum_names(UiFillOrigin) {
  static const std::vector<std::string> names{"bottom", "right", "top", "left"};
  return names;
}

enum class UiTextAlign {
  upper_left,
  upper_center,
  upper_right,
  middle_left,
  middle_center,
  middle_right,
  lower_left,
  lower_center,
  lower_right,
};
inline const std::vector<std::string>& enum_names(UiTextAlign) {
  static const std::vector<std::string> names{"upperLeft",  "upperCenter",  "upperRight",
                                              "middleLeft", "middleCenter", "middleRight",
                                              "lowerLeft",  "lowerCenter",  "lowerRight"};
  return names;
}

// --- calls by name ---------------------------------------------------------------------------

// One bound call, as scene files give it: the method `method` of the component of type
// `component` on `target`, with up to two arguments written as text and converted to the types
// the method takes ("3", "0.5", "true", any text for a string parameter, and for an object
// parameter a path from the scene's root, or "." for the target itself and "./path" below it).
struct UiCall {
  Ref<GameObject> target;
  std::string component;
  std::string method;
  std::string argument;
  std::string argument2;

  static void fields(Fields<UiCall>& f);

  // Empty, or what is wrong: no target, an unknown type, no such component on the target, no
  // such method, or an argument that does not fit the method.
  std::string check() const;
  // Calls it; does nothing when the target is gone or check() fails (with a warning).
  void invoke() const;
};

// A list of calls made in order (a button's click, a tween's end).
using UiEvent = std::vector<UiCall>;
void invoke(const UiEvent& event);
std::string check(const UiEvent& event);  // the first problem, or empty

// --- layout and groups -----------------------------------------------------------------------

// A root of screen space. Nested canvases are plain elements of the outer one.
class Canvas : public Component {
 public:
  static void declare(Fields<Canvas>& f);

  Vec2 reference_resolution{1920, 1080};
  // 0 matches the screen by width, 1 by height; values between blend the two (logarithmically).
  float match_width_or_height = 1;
  // On a screen taller than wide the reference resolution and the match turn with the screen
  // (1920 x 1080 matched by height is then 1080 x 1920 matched by width), so that elements keep
  // their size against the screen's shorter side when a phone is held upright.
  bool turn_for_portrait = false;
  // The whole reference resolution stays on the screen: the canvas is matched by width or by
  // height, whichever gives the smaller scale, and has more room than the reference the other
  // way (a menu laid out for 16:9 fits a 4:3 screen instead of being cut at its sides).
  // match_width_or_height is then not used.
  bool expand = false;
  // The least size of one reference unit in dp (1/160 inch, see Input::pixels_per_dp()): on a
  // small or dense screen the canvas grows past its match so that controls keep a size a thumb
  // can hit and text an eye can read. 0 for none. It never leaves the screen's shorter side with
  // fewer than min_shorter_side reference units, so the layout still fits a small screen.
  float min_unit_dp = 0;
  float min_shorter_side = 0;
  int sort_order = 0;  // canvases with higher orders draw on top and are hit first

  void on_enable() override;
  void on_disable() override;
  std::string validate() const override;
};

// The layout of one element.
class UiRect : public Component {
 public:
  static void declare(Fields<UiRect>& f);

  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position{0, 0};  // reference units
  Vec2 size_delta{100, 100};     // reference units

  // The element's size in reference units, from the current layout of its parents.
  Vec2 rect_size() const;
  // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right (after anchors,
  // scale and rotation), from the current layout. All zero when it is not under a canvas.
  void screen_corners(Vec2 out[4]) const;
  Vec2 screen_center() const;
};

// Where an element sits on a narrow screen, one whose width over height is below `below_aspect`
// (a squarish window, a phone held upright): these anchors, pivot, position and size replace
// all of those of the element's UiRect there. The element needs a UiRect as well.
class NarrowRect : public Component {
 public:
  static void declare(Fields<NarrowRect>& f);

  float below_aspect = 4.0f / 3.0f;
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position{0, 0};  // reference units
  Vec2 size_delta{100, 100};     // reference units

  // Whether it places the element on a screen of that size.
  bool applies(Vec2 screen) const;
  std::string validate() const override;
};

class CanvasGroup : public Component {
 public:
  static void declare(Fields<CanvasGroup>& f);
  std::string validate() const override;

  float alpha = 1;
  bool interactable = true;
  bool blocks_raycasts = true;
};

class Image : public Component {
 public:
  static void declare(Fields<Image>& f);

  Color color{1, 1, 1, 1};
  Sprite* sprite = nullptr;    // none: a plain colour rectangle
  std::string render_texture;  // a camera's target texture by name; wins over sprite
  UiFillMethod fill_method = UiFillMethod::none;
  float fill_amount = 1;  // 0..1
  UiFillOrigin fill_origin = UiFillOrigin::bottom;
  bool fill_clockwise = true;
  // A frame just inside the rectangle, drawn over the fill, so a control stands out on light
  // and dark ground alike. Width in reference units; 0 for none.
  Color outline_color{0, 0, 0, 0};
  float outline_width = 0;
  bool raycast_target = true;

  std::string validate() const override;
};

class Text : public Component {
 public:
  static void declare(Fields<Text>& f);

  std::string text;
  float font_size = 40;  // reference units
  Color color{1, 1, 1, 1};
  UiTextAlign alignment = UiTextAlign::upper_left;
  bool wrap = true;
  bool raycast_target = true;

  std::string validate() const override;
};

// Calls its onClick list when a pointer that went down on it comes up over it.
class Button : public Component {
 public:
  static void declare(Fields<Button>& f);

  UiEvent on_click;
  bool interactable = true;

  void click() const { invoke(on_click); }
  std::string validate() const override;
};

// --- on-screen controls ----------------------------------------------------------------------

// The movement stick. Its own rectangle is the area that takes a finger (typically the left half
// of the screen); with `floating` the stick's background jumps to where the finger lands. The
// finger (or the mouse) that grabs it owns it until it is lifted, so other fingers stay free to
// look around or press buttons. It feeds its two virtual axes with the stick's offset from the
// centre over `range` reference units, clamped to length 1 and 0 inside the dead zone; when let
// go it feeds 0 once and then leaves the axes to the other sources (keys, scripts).
class Joystick : public Component {
 public:
  static void declare(Fields<Joystick>& f);

  float range = 100;       // reference units for a full push
  float dead_zone = 0.1f;  // fraction of the range
  bool floating = true;
  Ref<UiRect> background;  // moved to the finger when floating; none: the stick's own rect
  Ref<UiRect> handle;      // moved to show the push; may be none
  std::string horizontal_axis = "Horizontal";
  std::string vertical_axis = "Vertical";

  Vec2 value() const { return value_; }  // this frame's push, x right and y up
  bool held() const { return pointer_ != kNoPointer; }
  // No finger on the stick: true from the start and after a release, false while held.
  bool released() const { return !held(); }
  int pointer() const { return pointer_; }  // touch id, kMousePointer, or kNoPointer

  static constexpr int kNoPointer = -1000000;
  static constexpr int kMousePointer = -1;

  // Driven by the UI service in the input step of the frame.
  virtual void pointer_down(int pointer, Vec2 screen);
  virtual void pointer_drag(Vec2 screen);
  virtual void pointer_up();

  std::string validate() const override;
  void on_disable() override;

 protected:
  void feed(Vec2 v);

  int pointer_ = kNoPointer;
  Vec2 value_{0, 0};
  Vec2 centre_{0, 0};           // screen pixels
  Vec2 background_home_{0, 0};  // the background's anchored position before a float
  bool home_narrow_ = false;    // that position was the one of the background's NarrowRect
};

// The emote stick: a joystick on "EmoteX" / "EmoteY" that also keeps the emote released flag of
// the virtual input (Input::emote_released): set when its finger leaves, cleared by the next press.
// Its axes are 0 from the release on.
class EmoteStick : public Joystick {
 public:
  EmoteStick();
  static void declare(Fields<EmoteStick>& f);

  void pointer_down(int pointer, Vec2 screen) override;
  void pointer_up() override;
};

// A named virtual button ("Jump", "Run", "Fight", "Drone", "Drone-Up", "Drone-Down"), held while
// the finger or mouse that went down on it stays down (it may slide off).
class TouchButton : public Component {
 public:
  static void declare(Fields<TouchButton>& f);

  std::string button;

  bool held() const { return pointer_ != Joystick::kNoPointer; }
  int pointer() const { return pointer_; }

  void pointer_down(int pointer);
  void pointer_up();
  std::string validate() const override;
  void on_disable() override;

 private:
  int pointer_ = Joystick::kNoPointer;
};

// Marks the on-screen touch controls: the element and everything below it are drawn and take
// pointers only while touch controls are wanted (World::touch_controls_wanted()), so a desktop
// played with keyboard and mouse shows none until a touch arrives.
class TouchControlsOnly : public Component {
 public:
  static void declare(Fields<TouchControlsOnly>&) {}
};

// --- the service -----------------------------------------------------------------------------

// The UI service, as world.ui().
class Ui {
 public:
  virtual ~Ui() = default;

  // Window pixels, as the virtual input reports them (Input::screen_size()).
  virtual Vec2 screen_size() const = 0;
  // Screen pixels per reference unit of the canvas that holds the object (the first canvas's
  // when null; 1 without canvases).
  virtual float scale(const GameObject* object = nullptr) const = 0;

  // The elements under a screen point, front-most first. An element is hit when it is active,
  // carries a raycast target (an enabled Image or Text with raycastTarget, a Button, or an
  // on-screen control) whose rectangle contains the point, and no CanvasGroup on it or above it
  // has blocksRaycasts off.
  virtual void raycast(Vec2 screen, std::vector<GameObject*>& out) = 0;
  // Whether any element lies under the pointer: the first touch when there is one, else the mouse.
  virtual bool is_pointer_over_ui() = 0;

  // Whether an on-screen control (joystick, emote stick, touch button, button) holds this touch:
  // such a touch is the control's and must not also turn the camera.
  virtual bool owns_touch(int touch_id) const = 0;
  // Whether a control holds the mouse (left button went down on it and is still down).
  virtual bool owns_mouse() const = 0;
};

}  // namespace fr

// Character animation: controllers (state machines of named states on numbered layers, driven by
// parameters) that pose a figure's bones, move the character by root motion and call the
// state-entry hooks that the game attaches to states. See engine/animation/README.md for the
// controller and clip file formats.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace fr {

class Animator;
class Material;
class AnimatorController;  // a loaded controller file; its content is the engine's business
struct AnimatorRuntime;    // one animator's playing state, kept by the engine

template <>
struct AssetKind<AnimatorController> {
  static constexpr std::string_view name = "controller";
};

enum class ParameterKind { floating, integer, boolean };

// What a query tells about the state playing (or being entered) on a layer. The names point
// into the controller, which lives as long as the world.
struct AnimatorStateInfo {
  std::string_view name;
  std::string_view tag;
  float normalized_time = 0;  // 0 on entry, 1 after one length; keeps counting while a loop plays
  float length = 0;           // seconds at speed 1
  float speed = 1;
  bool loop = false;
  bool valid = false;  // false: no state (the next state outside a cross-fade, a bad layer)

  bool is_name(std::string_view n) const { return valid && name == n; }
  bool is_tag(std::string_view t) const { return valid && tag == t; }
};

// A script attached to a controller state and called when that state starts being entered: at
// the start of a cross-fade into it, or at an instant switch. The controller holds one instance
// per state, shared by every animator that uses the controller, so a hook keeps no
// per-character state; what it needs it finds through the animator's object.
class StateHook {
 public:
  virtual ~StateHook() = default;
  virtual void on_state_enter(Animator& animator, const AnimatorStateInfo& state, int layer) = 0;
  // Checked by the controller loader after the fields are set: empty, or what is wrong with the
  // data (e.g. "clips must hold at least one clip"); a non-empty answer is a load error naming
  // the file, the state and the hook.
  virtual std::string validate() const { return {}; }
};

// Describes a hook type for controller files: its name, its declared fields, how to make one.
struct HookType {
  std::string name;
  std::vector<FieldInfo> fields;
  std::function<std::unique_ptr<StateHook>()> create;
  void* (*self)(StateHook*) = nullptr;  // to the declaring type, which the fields address
  const FieldInfo* field(std::string_view n) const {
    for (const FieldInfo& f : fields) {
      if (f.name == n) return &f;
    }
    return nullptr;
  }
};

// The description of hook type T (declared fields from T::declare, when it has one).
template <class T>
HookType hook_type_of(std::string name) {
  static_assert(std::is_base_of_v<StateHook, T>, "a hook derives from fr::StateHook");
  HookType h;
  h.name = std::move(name);
  if constexpr (detail::HasDeclare<T>) {
    Fields<T> f(h.fields);
    T::declare(f);
  }
  h.create = [] { return std::unique_ptr<StateHook>(new T()); };
  h.self = [](StateHook* s) -> void* { return static_cast<T*>(s); };
  return h;
}

// One moment of an animator's playing, enough to pose its figure again: for each layer the state
// playing and the one being entered (indices into the controller's layer, see
// Animator::state_index), their normalised times, how far the cross-fade between them has come
// and the layer's weight.
struct AnimatorPose {
  struct Layer {
    int current = -1, next = -1;  // next -1 outside a cross-fade
    float current_time = 0, next_time = 0;
    float blend = 0;  // 0 all current .. 1 all next
    float weight = 1;
  };
  std::vector<Layer> layers;
};

// The animation controller of a character: parameters, per-layer state queries, queued
// cross-fades and plays, layer weights and the root-motion flag. Cross-fades and plays start at
// the frame's animation update, so until then the queries still show the old state.
class Animator : public Component {
 public:
  Animator();
  ~Animator() override;
  static void declare(Fields<Animator>& f);

  AnimatorController* controller() const { return controller_; }
  // Every layer restarts in its resting state and the parameters take their defaults.
  void set_controller(AnimatorController* controller);

  // Parameters by name. An unknown name or a parameter of another kind is reported once per name
  // and reads as 0 / false.
  void set_float(std::string_view name, float value);
  // Approaches value with smooth-damp (damp_time seconds) over dt.
  void set_float(std::string_view name, float value, float damp_time, float dt);
  float get_float(std::string_view name) const;
  void set_integer(std::string_view name, int value);
  int get_integer(std::string_view name) const;
  void set_bool(std::string_view name, bool value);
  bool get_bool(std::string_view name) const;
  bool has_parameter(std::string_view name) const;
  bool has_parameter(std::string_view name, ParameterKind kind) const;

  // Queued until this frame's animation update; a later call for the same layer replaces an
  // earlier one. layer -1: the first layer that holds a state of that name. The cross-fade lasts
  // normalized_duration times the length of the state being left; 0 switches at once.
  void cross_fade(std::string_view state, float normalized_duration, int layer = -1);
  void cross_fade_in_fixed_time(std::string_view state, float seconds, int layer = -1);
  // Switches at once (at the animation update), starting at normalized_time.
  void play(std::string_view state, int layer = -1, float normalized_time = 0);

  // During a cross-fade the current state is the one being left and the next state the one
  // being entered; otherwise the next state is not valid.
  AnimatorStateInfo current_state(int layer) const;
  AnimatorStateInfo next_state(int layer) const;
  bool is_in_transition(int layer) const;
  bool has_state(std::string_view state, int layer = -1) const;

  int layer_count() const;
  std::string_view layer_name(int layer) const;
  int layer_index(std::string_view name) const;  // -1 when unknown
  float layer_weight(int layer) const;
  void set_layer_weight(int layer, float weight);

  // With root motion on, the animation update moves the character by its states' root motion:
  // through the character mover when it is enabled, otherwise by setting the transform.
  bool apply_root_motion() const { return apply_root_motion_; }
  void set_apply_root_motion(bool on) { apply_root_motion_ = on; }
  float speed() const { return speed_; }
  void set_speed(float speed) { speed_ = speed; }
  // Path from this object to the root of the figure the clips pose; empty: this object.
  const std::string& avatar() const { return avatar_; }

  // The states by index on a layer, as poses name them: -1 and "" for none.
  int state_index(int layer, std::string_view name) const;
  std::string_view state_name(int layer, int index) const;
  int state_count(int layer) const;
  // What the layers play now, as the next animation update will pose it.
  void capture_pose(AnimatorPose& out) const;
  // From now on every animation update shows this pose: the states stand where the pose has
  // them, with no transition, no state-entry hook and no root motion (a figure replaying a
  // recorded run); cross-fades and plays asked for meanwhile are dropped. Indices outside the controller show the layer's resting state. An empty pose
  // lets the states play again from where they stand.
  void hold_pose(const AnimatorPose& pose);

  // Looks the bones up again (after the figure below the avatar root was rebuilt).
  void rebind();

  void on_enable() override;
  void on_disable() override;

  // The engine's playing state of this animator; null without a controller.
  AnimatorRuntime* runtime() const;

 private:
  AnimatorController* controller_ = nullptr;
  bool apply_root_motion_ = false;
  std::string avatar_;
  float speed_ = 1;
  mutable std::unique_ptr<AnimatorRuntime> runtime_;
};

class Mannequin;

// Puts its object under a named bone of a figure, at a pose relative to that bone, as soon as
// the figure has built its bones: a figure builds them when it wakes, after the scene's
// references are resolved, so a scene cannot name a bone object directly. A prop held in a hand
// is then carried by the animation; detaching it later (set_parent) drops it where it is.
class BoneAttachment : public Component {
 public:
  static void declare(Fields<BoneAttachment>& f);
  void awake() override;
  std::string validate() const override;

  Ref<Mannequin> figure;
  std::string bone;           // one of Mannequin::bone_names()
  Vec3 position{0, 0, 0};     // in the bone's frame
  Quat rotation{1, 0, 0, 0};  // relative to the bone
  bool attached() const { return attached_; }

 private:
  friend class Mannequin;
  void attach(Mannequin& figure);
  bool attached_ = false;
};

// A humanoid figure: bone objects below its own object (Hips, Spine, Chest, Neck, Head,
// Left/Right Shoulder, UpperArm, LowerArm, Hand, UpperLeg, LowerLeg, Foot), built when it wakes,
// each carrying a simple mesh so that the renderer draws it and the figure's material reaches
// every part, or, with a `figure`, one skinned mesh over them all. An Animator on the same
// object poses it.
class Mannequin : public Component {
 public:
  static void declare(Fields<Mannequin>& f);
  void awake() override;

  // Names of the bones, parents before children.
  static const std::vector<std::string>& bone_names();
  Transform* bone(std::string_view name) const;
  bool built() const { return !bones_.empty(); }

  float height = 1.8f;           // standing height of the figure, metres
  Material* material = nullptr;  // shared by every part; null: the renderer's default
  // A skinned figure ("runner", "guard") drawn as one surface over the bones instead of the
  // plain parts: a "Figure" object below the figure's own carries its MeshRenderer, whose
  // slots take `material` (the top: a hoodie, a uniform), then `clothes` in order (trousers,
  // shoes, skin, then hair or a cap).
  std::string figure;
  std::vector<Material*> clothes;

 private:
  friend class BoneAttachment;
  void build();
  void add_figure(float scale);
  std::vector<Ref<GameObject>> bones_;
  std::vector<Ref<BoneAttachment>> waiting_;  // attachments that woke before the bones were built
};

// Keeps a figure's feet on the spots where they meet the ground: while the animation has a foot
// down (its sole within plantHeight of the ground), whatever it does to that foot over the ground
// is taken out and the leg bent to reach, so a blend, a start, a stop or a turn does not skate
// it. A foot held more than maxStretch from where the animation has it, or left apart from the
// other once the figure stands still, steps there, lifted clear. It acts on the Mannequin and
// Animator of its object while the figure stands on the ground (its character mover grounded,
// when it has one) and no layer above the first covers it.
class FootPlanting : public Component {
 public:
  static void declare(Fields<FootPlanting>& f);

  float plantHeight = 0.03f;  // metres of sole above the ground at which a foot is down
  float maxStretch = 0.25f;   // metres a held foot may lie from the animation's before it steps
  float stepTime = 0.2f;      // seconds a step takes
  float stepHeight = 0.08f;   // metres a step lifts the foot
  float settleTime = 0.3f;    // seconds of standing still before an outlying foot steps home

  // Run-time state, traced: how far each foot is held from the animation's, metres.
  float leftHeld = 0, rightHeld = 0;

  struct Foot {
    Vec3 held{0, 0, 0};        // added to the animation's ankle
    Vec3 last_ankle{0, 0, 0};  // the animation's ankle and foot in the last frame
    Quat last_rotation{1, 0, 0, 0};
    bool seen = false;
    float step = -1;          // how far into a step (0..1), or -1
    Vec3 step_from{0, 0, 0};  // where the step set off, world
  };
  Foot feet[2];
  Ref<GameObject> legs[2][3];  // thigh, shin and foot of each side, looked up once
  float weight = 0;            // how much the feet are held now (eases in and out)
  float still = 0;             // seconds the figure has stood still
  Vec3 last_root{0, 0, 0};
};

// The animation service as the game sees it: the game registers its hook types here before any
// controller that names them is loaded.
class Animation {
 public:
  virtual ~Animation() = default;

  template <class T>
  void register_hook(std::string name) {
    add_hook_type(hook_type_of<T>(std::move(name)));
  }
  virtual void add_hook_type(HookType type) = 0;
  virtual const HookType* find_hook_type(std::string_view name) const = 0;

  // Loads (or returns the already loaded) controller at an asset path such as "anim/player.json".
  // Throws std::runtime_error naming the file, the state and the field on bad data.
  virtual AnimatorController& controller(const std::string& path) = 0;
  // Parses a controller from text and keeps it under path (tests, tools).
  virtual AnimatorController& load_controller(const std::string& path, std::string_view json) = 0;
};

// Hook types known to every world: the game registers its hooks here once at start-up, as it
// does its component types, so that any world can load a controller that names them. A world's
// own registrations (Animation::register_hook) come first.
void add_global_hook_type(HookType type);
const HookType* find_global_hook_type(std::string_view name);
template <class T>
void register_hook(std::string name) {
  add_global_hook_type(hook_type_of<T>(std::move(name)));
}

}  // namespace fr

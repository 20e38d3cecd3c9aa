// The scene graph: objects with a transform, name, tag, layer, active flag and components, and
// the behaviours that the frame calls.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/routines.h"

namespace fr {

class World;
class GameObject;
class Component;
struct Collision;
class Collider;

// Position, rotation and scale relative to the parent, with the world values derived from them.
// Embedded in its object; reparenting keeps the world placement unless told otherwise.
class Transform {
 public:
  explicit Transform(GameObject& owner) : object_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& object() const { return *object_; }

  Vec3 local_position() const { return local_position_; }
  Quat local_rotation() const { return local_rotation_; }
  Vec3 local_scale() const { return local_scale_; }
  Vec3 local_euler_angles() const { return to_euler(local_rotation_); }
  void set_local_position(Vec3 p);
  void set_local_rotation(Quat q);
  void set_local_scale(Vec3 s);
  void set_local_euler_angles(Vec3 e) { set_local_rotation(euler(e)); }
  void set_local_pose(Vec3 p, Quat q);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 euler_angles() const { return to_euler(rotation()); }
  Vec3 lossy_scale() const;
  void set_position(Vec3 p);
  void set_rotation(Quat q);
  void set_euler_angles(Vec3 e) { set_rotation(euler(e)); }
  void set_pose(Vec3 p, Quat q);

  Vec3 forward() const { return rotate(rotation(), vec3::forward); }
  Vec3 right() const { return rotate(rotation(), vec3::right); }
  Vec3 up() const { return rotate(rotation(), vec3::up); }
  void set_forward(Vec3 f) { set_rotation(look_rotation(f)); }

  const Mat4& local_to_world() const;
  Mat4 world_to_local() const;
  Vec3 transform_point(Vec3 p) const;
  Vec3 inverse_transform_point(Vec3 p) const;
  Vec3 transform_direction(Vec3 d) const;  // rotation only
  Vec3 inverse_transform_direction(Vec3 d) const;
  Vec3 transform_vector(Vec3 v) const;  // rotation and scale

  void translate(Vec3 delta, bool world_space = false);
  void rotate_by(Vec3 euler_degrees, bool world_space = false);
  void look_at(Vec3 target, Vec3 up = vec3::up);

  Transform* parent() const { return parent_; }
  void set_parent(Transform* parent, bool keep_world = true);
  const std::vector<Transform*>& children() const { return children_; }
  int child_count() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const { return children_[static_cast<size_t>(index)]; }
  int sibling_index() const;
  // A descendant by names joined with '/', e.g. "Hips/Spine".
  Transform* find(std::string_view path) const;
  // The first live descendant of that name, depth first (a bone anywhere under a figure).
  Transform* find_below(std::string_view name) const;
  Transform& root();
  bool is_child_of(const Transform& other) const;  // true for itself too

  // Bumped whenever this transform or one of its ancestors moves; engine services compare it.
  uint64_t change_stamp() const;

 private:
  friend class GameObject;
  friend class World;
  void changed();
  // An ancestor moved: what follows this transform or its subtree hears of it.
  void moved_above();
  // Set to the values it held: what follows this transform hears of it as of any move; its
  // subtree did not move, and hears of it only where something there is followed.
  void unchanged();
  void mark_followed_below_ancestors();
  void update_world() const;

  // A move stamps the moved transform alone, with the world's next clock value: a subtree's
  // stamps and cached world placements are checked against their ancestors' stamps when read,
  // so moving a character's hips leaves its other bones untouched. Only objects that follow
  // moves (and the paths down to them) hear of a move at once. Next to the owner's flags (see
  // GameObject), so that a move touches one or two cache lines.
  GameObject* object_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t moved_at_ = 1;          // the last move of this transform itself
  uint64_t touched_at_ = 1;        // the last set to the values it held
  mutable uint64_t world_at_ = 0;  // the newest move along the chain when world_ was derived
  bool followed_below_ = false;    // a descendant's moves are tracked (never cleared)
  Vec3 local_position_{0, 0, 0};
  Quat local_rotation_{1, 0, 0, 0};
  Vec3 local_scale_{1, 1, 1};
  mutable Quat world_rotation_{1, 0, 0, 0};
  mutable Mat4 world_{1.0f};
};

// Describes one component type: its name, fields, methods and how to make one.
struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::function<std::unique_ptr<Component>()> create;  // empty when not constructible
  void* (*self)(Component*) = nullptr;                 // to the declaring type
  bool (*is)(const Component*) = nullptr;
  bool behaviour = false;
  bool has_update = false, has_late = false, has_fixed = false;
  size_t id = 0;  // small and unique per type, for the answers below

  const FieldInfo* field(std::string_view n) const;
  const MethodInfo* method(std::string_view n) const;

  // Whether a component of this type (c) is also a `want` (itself, or a type it derives from).
  // A component's type is always its exact type, so the answer is the same for every component
  // of the type: asked once with a dynamic cast, then remembered, which keeps look-ups by type
  // to a table read.
  bool is_a(const TypeInfo& want, const Component* c) const {
    if (&want == this) return true;
    if (want.id < is_a_.size() && is_a_[want.id] != 0) return is_a_[want.id] > 0;
    const bool yes = want.is(c);
    if (want.id >= is_a_.size()) is_a_.resize(want.id + 1, 0);
    is_a_[want.id] = yes ? 1 : -1;
    return yes;
  }

 private:
  mutable std::vector<int8_t> is_a_;  // by want.id: 0 not asked yet, 1 yes, -1 no
};

size_t next_type_id();

// Range checks for Component::validate(): empty when the value (every part of a vector) lies in
// [min, max], which NaN never does; otherwise "<name> must lie in <min>..<max>, got <value>".
std::string range_problem(std::string_view name, float value, float min, float max);
std::string range_problem(std::string_view name, Vec2 value, float min, float max);
std::string range_problem(std::string_view name, Vec3 value, float min, float max);
// The first of the problems that is not empty (empty when none is), so that validate() can list
// its checks in one expression.
std::string first_problem(std::initializer_list<std::string> problems);

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;
  const TypeInfo& type() const { return *type_; }
  const std::string& name() const;

  // Lifecycle, called by the scene for every component.
  virtual void awake() {}       // once, when its object is first active after creation
  virtual void on_enable() {}   // each time it becomes active and enabled
  virtual void on_disable() {}  // each time it stops being active and enabled
  virtual void on_destroy() {}  // once, when destroyed (also when its scene is unloaded)
  // Checked by the scene loader after the fields are set: empty, or what is wrong with the data
  // (e.g. "radius must be positive"); a non-empty answer is a load error naming the object.
  virtual std::string validate() const { return {}; }

  // Enabled flag: only behaviours and a few engine components use it; others are always on.
  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool active_and_enabled() const;

  template <class T>
  T* get_component() const;

 private:
  friend class GameObject;
  friend class World;
  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enable_sent_ = false;
  bool destroyed_ = false;
};

// A component of the game: the frame calls its entry points and it owns its routines.
class Behaviour : public Component {
 public:
  virtual void start() {}         // once, at the start of the first frame it is enabled in
  virtual void update() {}        // every frame
  virtual void late_update() {}   // every frame, after animation
  virtual void fixed_update() {}  // every physics step
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_stay(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  virtual void on_collision_enter(const Collision&) {}
  // Whether it keeps its calls and routines while the world is paused (a pause menu, UI that
  // fades in real time). Everything else waits, starts included, until play goes on.
  virtual bool runs_while_paused() const { return false; }

  RoutineHandle start_routine(Routine routine);
  void stop_routine(RoutineHandle handle);
  void stop_all_routines();
  bool routine_running(RoutineHandle handle) const;
  // Calls a declared method by name after delay seconds, then every interval seconds (never
  // again when interval <= 0).
  void invoke_repeating(const std::string& method, float delay, float interval);
  void invoke(const std::string& method, float delay) { invoke_repeating(method, delay, 0); }
  void cancel_invoke(const std::string& method = {});
  bool started() const { return started_; }

 private:
  friend class World;
  bool started_ = false;
  bool start_queued_ = false;
  int list_index_[3] = {-1, -1, -1};  // positions in the world's update / late / fixed lists
};

class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void set_layer(int layer);

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);
  bool destroyed() const { return destroyed_; }

  // Names from the root joined with '/'.
  std::string path() const;

  Component& add_component(const TypeInfo& type);
  template <class T>
  T& add_component();
  template <class T>
  T* get_component() const;
  template <class T>
  void get_components(std::vector<T*>& out) const;
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  template <class T>
  void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const;
  template <class T>
  T* get_component_in_parent() const;
  Component* get_component(const TypeInfo& type) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Engine services that mirror transforms (physics) ask to hear of every move.
  void track_moves() {
    track_moves_ = true;
    transform_.mark_followed_below_ancestors();
  }

 private:
  friend class Transform;
  friend class World;
  friend class Component;
  void set_active_in_hierarchy(bool active);

  World* world_;
  // Read by every move of the transform, so kept just before it.
  bool track_moves_ = false;
  bool move_queued_ = false;
  bool live_ = false;  // created and set up in its world
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool destroyed_ = false;
  std::vector<std::unique_ptr<Component>> components_;
};

// The type registry: component types by name, for scene files and the trace.
class TypeRegistry {
 public:
  void add(TypeInfo& type);
  const TypeInfo* find(std::string_view name) const;
  std::vector<const TypeInfo*> all() const;

 private:
  std::vector<TypeInfo*> types_;
};
TypeRegistry& types();

namespace detail {
template <class T>
concept HasDeclare = requires(Fields<T>& f) {
  T::declare(f);
};
}  // namespace detail

// The description of T, built on first use from T::declare (when T has one).
template <class T>
TypeInfo& type_of() {
  static TypeInfo info = [] {
    TypeInfo t;
    t.name = typeid(T).name();
    t.type = typeid(T);
    t.id = next_type_id();
    if constexpr (detail::HasDeclare<T>) {
      Fields<T> f(t.fields, &t.methods);
      T::declare(f);
    }
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      t.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    t.self = [](Component* c) -> void* { return static_cast<T*>(c); };
    t.is = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    if constexpr (std::is_base_of_v<Behaviour, T>) {
      t.behaviour = true;
      t.has_update = !std::is_same_v<decltype(&T::update), decltype(&Behaviour::update)>;
      t.has_late = !std::is_same_v<decltype(&T::late_update), decltype(&Behaviour::late_update)>;
      t.has_fixed = !std::is_same_v<decltype(&T::fixed_update), decltype(&Behaviour::fixed_update)>;
    }
    return t;
  }();
  return info;
}

// Registers T under a name that scene files use.
template <class T>
void register_type(std::string name) {
  TypeInfo& t = type_of<T>();
  t.name = std::move(name);
  types().add(t);
}

template <class T>
T& GameObject::add_component() {
  return static_cast<T&>(add_component(type_of<T>()));
}

template <class T>
T* GameObject::get_component() const {
  const TypeInfo& want = type_of<T>();
  for (const auto& c : components_) {
    if (!c->destroyed_ && c->type_->is_a(want, c.get())) return static_cast<T*>(c.get());
  }
  return nullptr;
}

template <class T>
void GameObject::get_components(std::vector<T*>& out) const {
  const TypeInfo& want = type_of<T>();
  for (const auto& c : components_) {
    if (!c->destroyed_ && c->type_->is_a(want, c.get())) out.push_back(static_cast<T*>(c.get()));
  }
}

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (Transform* child : transform_.children()) {
    if (T* t = child->object().get_component_in_children<T>(include_inactive)) return t;
  }
  return nullptr;
}

template <class T>
void GameObject::get_components_in_children(std::vector<T*>& out, bool include_inactive) const {
  if (!include_inactive && !active_in_hierarchy_) return;
  get_components<T>(out);
  for (Transform* child : transform_.children()) {
    child->object().get_components_in_children<T>(out, include_inactive);
  }
}

template <class T>
T* GameObject::get_component_in_parent() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    if (T* c = t->object().get_component<T>()) return c;
  }
  return nullptr;
}

template <class T>
T* Component::get_component() const {
  return object_->get_component<T>();
}

}  // namespace fr

/*
 * Keeps the activity state of objects and components, and looks up components, types, fields and
 * methods. A live object is active in the hierarchy when its own flag and its parent's hierarchy
 * state are both on; a change travels down the tree and the world is told of each object that
 * flips. Until an object is live, flags and components are only recorded. Behaviours pass their
 * routines to the world's scheduler, including the ones that call a method by name.
 */
#include <algorithm>
#include <stdexcept>

#include "engine/core/routines_scheduler.h"
#include "platform/world.h"

namespace fr {

GameObject::GameObject(World& world, std::string name)
    : world_(&world), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::set_layer(int layer) { layer_ = std::clamp(layer, 0, 31); }

std::string GameObject::path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) {
    p = t->object().name() + "/" + p;
  }
  return p;
}

void GameObject::set_active(bool active) {
  if (active_self_ == active || destroyed_) return;
  active_self_ = active;
  if (!live_) return;
  const Transform* parent = transform_.parent();
  bool parent_active = !parent || parent->object().active_in_hierarchy();
  set_active_in_hierarchy(parent_active && active_self_);
}

// Switches this object first and its children after it, and does not descend if the state is
// already right. When a parent goes on, a child whose own flag is off gets `true && false`, so it
// and its subtree stay off.
void GameObject::set_active_in_hierarchy(bool active) {
  if (active_in_hierarchy_ == active) return;
  active_in_hierarchy_ = active;
  world_->on_active_changed(*this);
  for (Transform* c : transform_.children()) {
    GameObject& child = c->object();
    child.set_active_in_hierarchy(active && child.active_self_);
  }
}

Component& GameObject::add_component(const TypeInfo& type) {
  if (!type.create) throw std::logic_error("component type cannot be created: " + type.name);
  std::unique_ptr<Component> c = type.create();
  // Both links are set before the world sees the component, since `world()`, `transform()` and
  // `get_component` read through them.
  c->object_ = this;
  c->type_ = &type;
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (live_) world_->refresh_component(ref);
  return ref;
}

size_t next_type_id() {
  static size_t next = 0;
  return next++;
}

Component* GameObject::get_component(const TypeInfo& type) const {
  // The first match in order of adding wins, and `is_a` decides the match, not the name.
  for (const auto& c : components_) {
    if (!c->destroyed_ && c->type_->is_a(type, c.get())) return c.get();
  }
  return nullptr;
}

Transform& Component::transform() const { return object_->transform(); }

World& Component::world() const { return object_->world(); }

const std::string& Component::name() const { return object_->name(); }

bool Component::active_and_enabled() const {
  return enabled_ && !destroyed_ && object_->active_in_hierarchy();
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled || destroyed_) return;
  enabled_ = enabled;
  if (object_->live_) object_->world().refresh_component(*this);
}

RoutineHandle Behaviour::start_routine(Routine routine) {
  if (!object().active_in_hierarchy() || object().destroyed()) return {};
  return world().routines().start(*this, std::move(routine));
}

void Behaviour::stop_routine(RoutineHandle handle) { world().routines().stop(handle); }

void Behaviour::stop_all_routines() { world().routines().stop_all(*this); }

bool Behaviour::routine_running(RoutineHandle handle) const {
  return world().routines().running(handle);
}

namespace {
// With an interval of zero or less the method runs once after the delay and the routine ends;
// otherwise it repeats until the scheduler stops it.
Routine repeat_call(Behaviour& owner, const MethodInfo& method, float delay, float interval) {
  co_await wait_seconds(delay);
  while (true) {
    method.call(owner.type().self(&owner), MethodArg{}, MethodArg{});
    if (interval <= 0) break;
    co_await wait_seconds(interval);
  }
}
}  // namespace

void Behaviour::invoke_repeating(const std::string& method, float delay, float interval) {
  const MethodInfo* m = type().method(method);
  // Checked before the activity test, so a wrong name throws even on an inactive object, where a
  // right one is silently dropped.
  if (!m || m->arg_index != 0 || m->arg_index2 != 0) {
    throw std::logic_error(type().name + " has no method " + method + " without arguments");
  }
  if (!object().active_in_hierarchy()) return;
  world().routines().start(*this, repeat_call(*this, *m, delay, interval), method);
}

void Behaviour::cancel_invoke(const std::string& method) {
  world().routines().stop_invokes(*this, method);
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (const FieldInfo& f : fields) {
    if (f.name == n) return &f;
  }
  return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
  for (const MethodInfo& m : methods) {
    if (m.name == n) return &m;
  }
  return nullptr;
}

void TypeRegistry::add(TypeInfo& type) {
  // A type with a known name replaces the earlier entry at the same position. Only the pointer is
  // kept, so the TypeInfo must outlive its use here.
  for (TypeInfo*& t : types_) {
    if (t->name == type.name) {
      t = &type;
      return;
    }
  }
  types_.push_back(&type);
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  for (const TypeInfo* t : types_) {
    if (t->name == name) return t;
  }
  return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  return std::vector<const TypeInfo*>(types_.begin(), types_.end());
}

TypeRegistry& types() {
  static TypeRegistry r;
  return r;
}

}  // namespace fr

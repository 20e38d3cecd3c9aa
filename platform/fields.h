// Field declarations: every component type describes its fields (and callable methods) once, so
// that scene loading, the trace and error messages share one description.
//
//   static void declare(fr::Fields<GroundDitector>& f) {
//     f.field("UpdateType", &GroundDitector::UpdateType);
//     f.state("dw", &GroundDitector::dw);  // watchable, not set from scene files
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/curve.h"
#include "platform/math.h"
#include "platform/object.h"

namespace fr {

class Component;
class GameObject;
struct TypeInfo;
struct StructInfo;

// A set of collision / render layers, one bit each.
struct LayerMask {
  uint32_t bits = 0;
  bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  bool operator==(const LayerMask&) const = default;
};

enum class FieldKind {
  boolean,
  integer,
  floating,
  string,
  vec2,
  vec3,
  vec4,
  color,
  quat,  // written as Euler degrees
  enumeration,
  layer_mask,
  object_ref,
  component_ref,
  asset,
  list,
  structure,
  curve,
};

// What the loader and the trace need to know about one field's type.
struct FieldType {
  FieldKind kind = FieldKind::boolean;
  std::string type_name;  // for messages: "float", "Ref<Collider>", "list of Vec3", ...

  // enumeration
  const std::vector<std::string>* enum_names = nullptr;
  int (*enum_get)(const void* field) = nullptr;
  void (*enum_set)(void* field, int value) = nullptr;

  // object_ref / component_ref
  bool (*accepts)(const Component* candidate) = nullptr;
  void (*set_ref)(void* field, GameObject* object, Component* component) = nullptr;
  GameObject* (*ref_object)(const void* field) = nullptr;

  // asset: the kind names the loader that makes it ("template", "clip", "material", ...)
  std::string asset_kind;
  void (*set_asset)(void* field, void* asset) = nullptr;
  const void* (*get_asset)(const void* field) = nullptr;

  // list
  std::shared_ptr<const FieldType> element;
  size_t (*list_size)(const void* field) = nullptr;
  void (*list_resize)(void* field, size_t size) = nullptr;
  void* (*list_at)(void* field, size_t index) = nullptr;

  // structure
  const StructInfo* structure = nullptr;
};

struct FieldInfo {
  std::string name;
  FieldType type;
  std::function<void*(void* owner)> access;
  bool serialized = true;  // false: watchable state that scene files cannot set
};

// A method's argument: none, a bool, an int, a float, a string or a scene object.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, GameObject*>;

struct MethodInfo {
  std::string name;
  size_t arg_index = 0;   // index of the MethodArg alternative of the first argument (0: none)
  size_t arg_index2 = 0;  // the same for the second argument
  std::function<void(void* owner, const MethodArg& arg, const MethodArg& arg2)> call;
};

namespace detail {
// The MethodArg alternative that a parameter type takes.
template <class A>
constexpr size_t method_arg_index() {
  using T = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<T, bool>) return 1;
  if constexpr (std::is_same_v<T, int>) return 2;
  if constexpr (std::is_same_v<T, float>) return 3;
  if constexpr (std::is_same_v<T, std::string>) return 4;
  if constexpr (std::is_same_v<T, GameObject*>) return 5;
}
template <class A>
decltype(auto) method_arg(const MethodArg& a) {
  return std::get<std::remove_cvref_t<A>>(a);
}
}  // namespace detail

struct StructInfo {
  std::string name;
  std::vector<FieldInfo> fields;
};

// Asset types name their kind: template <> struct AssetKind<SoundClip> { static constexpr ... }.
template <class T>
struct AssetKind;

// Enumerations used as fields provide their names through an ADL-found function:
//   inline const std::vector<std::string>& enum_names(ParkourState) { static ... }
// Scene files may write an enumeration by name or by number.

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using element = T;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using target = T;
};

template <class T>
concept HasStructFields = requires(T& t) { T::fields; };

template <class T>
concept HasAssetKind = requires { AssetKind<T>::name; };

}  // namespace detail

template <class S>
class Fields;

template <class M>
FieldType field_type_of();

template <class S>
const StructInfo& struct_info_of() {
  static const StructInfo info = [] {
    StructInfo result;
    Fields<S> f(result.fields);
    S::fields(f);
    result.name = "struct";
    return result;
  }();
  return info;
}

template <class M>
FieldType field_type_of() {
  FieldType t;
  if constexpr (std::is_same_v<M, bool>) {
    t.kind = FieldKind::boolean, t.type_name = "bool";
  } else if constexpr (std::is_same_v<M, int>) {
    t.kind = FieldKind::integer, t.type_name = "int";
  } else if constexpr (std::is_same_v<M, float>) {
    t.kind = FieldKind::floating, t.type_name = "float";
  } else if constexpr (std::is_same_v<M, std::string>) {
    t.kind = FieldKind::string, t.type_name = "string";
  } else if constexpr (std::is_same_v<M, Vec2>) {
    t.kind = FieldKind::vec2, t.type_name = "Vec2";
  } else if constexpr (std::is_same_v<M, Vec3>) {
    t.kind = FieldKind::vec3, t.type_name = "Vec3";
  } else if constexpr (std::is_same_v<M, Vec4>) {
    t.kind = FieldKind::vec4, t.type_name = "Vec4";
  } else if constexpr (std::is_same_v<M, Color>) {
    t.kind = FieldKind::color, t.type_name = "Color";
  } else if constexpr (std::is_same_v<M, Quat>) {
    t.kind = FieldKind::quat, t.type_name = "rotation";
  } else if constexpr (std::is_same_v<M, AnimationCurve>) {
    t.kind = FieldKind::curve, t.type_name = "curve";
  } else if constexpr (std::is_same_v<M, LayerMask>) {
    t.kind = FieldKind::layer_mask, t.type_name = "LayerMask";
  } else if constexpr (std::is_enum_v<M>) {
    t.kind = FieldKind::enumeration, t.type_name = "enumeration";
    t.enum_names = &enum_names(M{});
    t.enum_get = [](const void* f) { return static_cast<int>(*static_cast<const M*>(f)); };
    t.enum_set = [](void* f, int v) { *static_cast<M*>(f) = static_cast<M>(v); };
  } else if constexpr (detail::IsRef<M>::value) {
    using Target = typename detail::IsRef<M>::target;
    if constexpr (std::is_same_v<Target, GameObject>) {
      t.kind = FieldKind::object_ref, t.type_name = "object reference";
      t.set_ref = [](void* f, GameObject* o, Component*) { static_cast<M*>(f)->reset(o); };
      t.ref_object = [](const void* f) { return static_cast<const M*>(f)->get(); };
    } else {
      t.kind = FieldKind::component_ref, t.type_name = "component reference";
      t.accepts = [](const Component* c) { return dynamic_cast<const Target*>(c) != nullptr; };
      t.set_ref = [](void* f, GameObject*, Component* c) {
        static_cast<M*>(f)->reset(c ? dynamic_cast<Target*>(c) : nullptr);
      };
      t.ref_object = [](const void* f) -> GameObject* {
        auto* c = static_cast<const M*>(f)->get();
        return c ? &c->object() : nullptr;
      };
    }
  } else if constexpr (std::is_pointer_v<M> &&
                       detail::HasAssetKind<std::remove_cv_t<std::remove_pointer_t<M>>>) {
    using A = std::remove_cv_t<std::remove_pointer_t<M>>;
    t.kind = FieldKind::asset, t.type_name = std::string(AssetKind<A>::name);
    t.asset_kind = AssetKind<A>::name;
    t.set_asset = [](void* f, void* a) { *static_cast<M*>(f) = static_cast<A*>(a); };
    t.get_asset = [](const void* f) -> const void* { return *static_cast<const M*>(f); };
  } else if constexpr (detail::IsVector<M>::value) {
    using E = typename detail::IsVector<M>::element;
    t.kind = FieldKind::list;
    t.element = std::make_shared<FieldType>(field_type_of<E>());
    t.type_name = "list of " + t.element->type_name;
    t.list_size = [](const void* f) { return static_cast<const M*>(f)->size(); };
    t.list_resize = [](void* f, size_t n) { static_cast<M*>(f)->resize(n); };
    t.list_at = [](void* f, size_t i) -> void* { return &(*static_cast<M*>(f))[i]; };
  } else if constexpr (detail::HasStructFields<M>) {
    t.kind = FieldKind::structure, t.type_name = "struct";
    t.structure = &struct_info_of<M>();
  } else {
    static_assert(sizeof(M) == 0, "this member type cannot be a declared field");
  }
  return t;
}

// Collects the field and method declarations of one type (a component or a plain struct).
template <class S>
class Fields {
 public:
  Fields(std::vector<FieldInfo>& fields, std::vector<MethodInfo>* methods = nullptr)
      : fields_(fields), methods_(methods) {}

  // A field the scene sets (and the trace can watch).
  template <class M, class Owner>
  Fields& field(std::string name, M Owner::*member) {
    add(std::move(name), member, true);
    return *this;
  }
  // Run-time state: watchable in the trace, never set from a scene file.
  template <class M, class Owner>
  Fields& state(std::string name, M Owner::*member) {
    add(std::move(name), member, false);
    return *this;
  }

  // A method that UI buttons and repeating timed calls can name: no argument, or one or two of
  // bool, int, float, const std::string& and GameObject*.
  template <class Owner>
  Fields& method(std::string name, void (Owner::*fn)()) {
    add_method(std::move(name), 0, 0,
               [fn](void* o, const MethodArg&, const MethodArg&) { (static_cast<S*>(o)->*fn)(); });
    return *this;
  }
  template <class Owner, class A>
  Fields& method(std::string name, void (Owner::*fn)(A)) {
    static_assert(detail::method_arg_index<A>() != 0, "this parameter type cannot be bound");
    add_method(std::move(name), detail::method_arg_index<A>(), 0,
               [fn](void* o, const MethodArg& a, const MethodArg&) {
                 (static_cast<S*>(o)->*fn)(detail::method_arg<A>(a));
               });
    return *this;
  }
  template <class Owner, class A, class B>
  Fields& method(std::string name, void (Owner::*fn)(A, B)) {
    static_assert(detail::method_arg_index<A>() != 0 && detail::method_arg_index<B>() != 0,
                  "this parameter type cannot be bound");
    add_method(std::move(name), detail::method_arg_index<A>(), detail::method_arg_index<B>(),
               [fn](void* o, const MethodArg& a, const MethodArg& b) {
                 (static_cast<S*>(o)->*fn)(detail::method_arg<A>(a), detail::method_arg<B>(b));
               });
    return *this;
  }

 private:
  template <class M, class Owner>
  void add(std::string name, M Owner::*member, bool serialized) {
    static_assert(std::is_base_of_v<Owner, S> || std::is_same_v<Owner, S>);
    M S::*m = member;
    FieldInfo info;
    info.name = std::move(name);
    info.type = field_type_of<M>();
    info.access = [m](void* owner) -> void* { return &(static_cast<S*>(owner)->*m); };
    info.serialized = serialized;
    fields_.push_back(std::move(info));
  }
  void add_method(std::string name, size_t arg, size_t arg2,
                  std::function<void(void*, const MethodArg&, const MethodArg&)> fn) {
    if (methods_) methods_->push_back(MethodInfo{std::move(name), arg, arg2, std::move(fn)});
  }

  std::vector<FieldInfo>& fields_;
  std::vector<MethodInfo>* methods_;
};

}  // namespace fr

/*
 * Converts between JSON values and typed fields reached through untyped pointers, with FieldType
 * telling what lies behind each pointer. Reading checks strictly and throws a LoadError naming the
 * file, object and field; lists and structures recurse with a longer label. References may be
 * queued while reading and are resolved by a later pass, when their targets exist. Writing runs
 * over the same kinds in the other direction.
 */
#include "engine/scene_io/field_json.h"

#include <cmath>
#include <cstdint>

#include "engine/scene_io/json_number.h"
#include "engine/scene_io/load_error.h"

namespace fr {
namespace {

using nlohmann::json;

[[noreturn]] void fail(const FieldReadContext& ctx, const std::string& label,
                       const std::string& problem) {
  throw LoadError(ctx.file + ": " + ctx.object_path + ": " + label + ": " + problem);
}

// Covers checks of the JSON type, where the message can name what was found instead. Problems with
// a value itself go to fail directly.
void expect(bool ok, const FieldReadContext& ctx, const std::string& label, const char* wanted,
            const json& v) {
  if (!ok) fail(ctx, label, std::string("expected ") + wanted + ", got " + json_type_name(v));
}

float number(const json& v, const FieldReadContext& ctx, const std::string& label) {
  if (std::string problem = float_problem(v); !problem.empty()) fail(ctx, label, problem);
  return v.get<float>();
}

// Both limits must lie within int, because the checked 64-bit value is narrowed to it.
int integer(const json& v, int64_t min, int64_t max, const FieldReadContext& ctx,
            const std::string& label) {
  if (std::string problem = integer_problem(v, min, max); !problem.empty()) {
    fail(ctx, label, problem);
  }
  return static_cast<int>(v.get<int64_t>());
}

template <int N>
void numbers(const json& v, float* out, const FieldReadContext& ctx, const std::string& label,
             const char* wanted) {
  expect(v.is_array() && v.size() == N, ctx, label, wanted, v);
  // Parts are written as they are read, so a bad second number leaves the first already stored.
  for (int i = 0; i < N; ++i) out[i] = number(v[static_cast<size_t>(i)], ctx, label);
}

Color parse_color(const json& v, const FieldReadContext& ctx, const std::string& label) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    bool ok = !s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9);
    // Every digit is checked before std::stoi, which would accept "1g" as 1 and throw its own
    // exception type on "zz".
    for (size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i]));
    if (!ok) fail(ctx, label, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
    // In "#336699", byte(1) reads "33", which is 51 / 255 = 0.2.
    auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
    return Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  }
  expect(v.is_array() && (v.size() == 3 || v.size() == 4), ctx, label,
         "a colour [r, g, b(, a)] or \"#rrggbb\"", v);
  Color c;
  c.r = number(v[0], ctx, label);
  c.g = number(v[1], ctx, label);
  c.b = number(v[2], ctx, label);
  c.a = v.size() == 4 ? number(v[3], ctx, label) : 1.0f;
  return c;
}

json vec_json(const float* f, int n) {
  json a = json::array();
  for (int i = 0; i < n; ++i) a.push_back(f[i]);
  return a;
}

}  // namespace

// Made to follow "got" in an error. An array is given with its length, so a vector of the wrong
// size reads "expected [x, y, z], got an array of 2".
std::string json_type_name(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array of " + std::to_string(v.size());
    case json::value_t::object:
      return "an object";
    default:
      return "an unknown value";
  }
}

// A leading slash searches from the world even when a base is given; other paths start at the
// base, or at the world if there is none. Returns null when nothing matches.
GameObject* find_by_path(World& world, Transform* base, std::string_view path) {
  if (!path.empty() && path.front() == '/') return world.find_path(path);
  if (!base) return world.find_path(path);
  Transform* t = base->find(path);
  return t ? &t->object() : nullptr;
}

// The field pointer must point to the very type that type.kind stands for, as each case casts
// without a check. The label grows with each level of nesting, as in "waves[2].delay", so an error
// points at the exact value.
void read_field_value(const FieldType& type, void* field, const json& v, FieldReadContext& ctx,
                      const std::string& label) {
  switch (type.kind) {
    case FieldKind::boolean:
      expect(v.is_boolean(), ctx, label, "a boolean", v);
      *static_cast<bool*>(field) = v.get<bool>();
      return;
    case FieldKind::integer:
      *static_cast<int*>(field) = integer(v, INT32_MIN, INT32_MAX, ctx, label);
      return;
    case FieldKind::floating:
      *static_cast<float*>(field) = number(v, ctx, label);
      return;
    case FieldKind::string:
      expect(v.is_string(), ctx, label, "a string", v);
      *static_cast<std::string*>(field) = v.get<std::string>();
      return;
    case FieldKind::vec2:
      numbers<2>(v, &(*static_cast<Vec2*>(field))[0], ctx, label, "[x, y]");
      return;
    case FieldKind::vec3:
      numbers<3>(v, &(*static_cast<Vec3*>(field))[0], ctx, label, "[x, y, z]");
      return;
    case FieldKind::vec4:
      numbers<4>(v, &(*static_cast<Vec4*>(field))[0], ctx, label, "[x, y, z, w]");
      return;
    case FieldKind::color:
      *static_cast<Color*>(field) = parse_color(v, ctx, label);
      return;
    case FieldKind::quat: {
      // Stored as a quaternion but written by people as three angles, so the angles are read into
      // a temporary first.
      Vec3 e;
      numbers<3>(v, &e[0], ctx, label, "Euler angles [x, y, z]");
      *static_cast<Quat*>(field) = euler(e);
      return;
    }
    case FieldKind::enumeration: {
      const auto& names = *type.enum_names;
      if (v.is_string()) {
        std::string s = v.get<std::string>();
        // The position of the name is the number handed to enum_set, so the names must stand in
        // the order of those numbers.
        for (size_t i = 0; i < names.size(); ++i) {
          if (names[i] == s) {
            type.enum_set(field, static_cast<int>(i));
            return;
          }
        }
        std::string known;
        for (const auto& n : names) known += (known.empty() ? "" : ", ") + n;
        // Does not return, so a string cannot reach the integer check below.
        fail(ctx, label, "unknown value \"" + s + "\" (one of: " + known + ")");
      }
      expect(v.is_number_integer(), ctx, label, "a name or a number", v);
      // A number must be a valid position in the names: with three names, 0 to 2 pass and 3 fails.
      // 1.0 is refused by the check above, since JSON holds it as a float.
      type.enum_set(field, integer(v, 0, static_cast<int64_t>(names.size()) - 1, ctx, label));
      return;
    }
    case FieldKind::layer_mask: {
      // Collected in a local mask and stored only at the end, so an unknown layer name leaves the
      // field unchanged.
      LayerMask m;
      auto add = [&](const json& n) {
        expect(n.is_string(), ctx, label, "a layer name", n);
        int l = ctx.world->layer(n.get<std::string>());
        if (l < 0) fail(ctx, label, "unknown layer \"" + n.get<std::string>() + "\"");
        // Each name sets one bit: layers 3 and 5 give 8 + 32 = 40. Naming a layer twice changes
        // nothing.
        m.bits |= 1u << l;
      };
      if (v.is_number_integer()) {
        if (std::string problem = integer_problem(v, 0, UINT32_MAX); !problem.empty()) {
          fail(ctx, label, problem);
        }
        // Read as 64-bit because the upper half of the mask's range does not fit a signed 32-bit
        // integer.
        m.bits = static_cast<uint32_t>(v.get<uint64_t>());
      } else if (v.is_string()) {
        add(v);
      } else {
        expect(v.is_array(), ctx, label, "a list of layer names", v);
        for (const json& n : v) add(n);
      }
      *static_cast<LayerMask*>(field) = m;
      return;
    }
    case FieldKind::object_ref:
    case FieldKind::component_ref: {
      if (v.is_null()) {
        type.set_ref(field, nullptr, nullptr);
        return;
      }
      expect(v.is_string(), ctx, label, "an object path or null", v);
      // Keeps the addresses of the type and the field, so both must stay in place until the
      // reference is resolved. The location text is built now, because the context may describe
      // another object by then.
      FieldReadContext::PendingRef ref{&type, field, v.get<std::string>(), ctx.base,
                                       ctx.file + ": " + ctx.object_path + ": " + label};
      // With a queue the lookup waits, so a reference may name an object that is created later.
      // Without one the target must already exist.
      if (ctx.pending) {
        ctx.pending->push_back(std::move(ref));
      } else {
        std::vector<FieldReadContext::PendingRef> one{std::move(ref)};
        resolve_references(*ctx.world, one);
      }
      return;
    }
    case FieldKind::asset: {
      if (v.is_null()) {
        type.set_asset(field, nullptr);
        return;
      }
      expect(v.is_string(), ctx, label, "an asset path or null", v);
      try {
        type.set_asset(field, ctx.world->asset(type.asset_kind, v.get<std::string>()));
      } catch (const std::exception& e) {
        // Turns any loader exception into a LoadError carrying the field's location.
        fail(ctx, label, e.what());
      }
      return;
    }
    case FieldKind::list: {
      expect(v.is_array(), ctx, label, "a list", v);
      // Sized once before the loop: references inside the elements record their addresses, and
      // growing the list step by step could move them.
      type.list_resize(field, v.size());
      for (size_t i = 0; i < v.size(); ++i) {
        read_field_value(*type.element, type.list_at(field, i), v[i], ctx,
                         label + "[" + std::to_string(i) + "]");
      }
      return;
    }
    case FieldKind::curve: {
      expect(v.is_array(), ctx, label, "a list of keys", v);
      AnimationCurve curve;
      for (size_t i = 0; i < v.size(); ++i) {
        const json& k = v[i];
        const std::string key_label = label + "[" + std::to_string(i) + "]";
        expect(k.is_object(), ctx, key_label, "a key {\"time\", \"value\", ...}", k);
        Keyframe key;
        // A default Keyframe cannot show whether a key was given, so the two required ones are
        // tracked apart. Tangents left out keep their defaults.
        bool has_time = false, has_value = false;
        for (const auto& [name, value] : k.items()) {
          if (name == "time") {
            key.time = number(value, ctx, key_label + ".time"), has_time = true;
          } else if (name == "value") {
            key.value = number(value, ctx, key_label + ".value"), has_value = true;
          } else if (name == "inTangent") {
            key.in_tangent = number(value, ctx, key_label + ".inTangent");
          } else if (name == "outTangent") {
            key.out_tangent = number(value, ctx, key_label + ".outTangent");
          } else {
            fail(ctx, key_label + "." + name, "unknown field");
          }
        }
        if (!has_time || !has_value) fail(ctx, key_label, "a key needs \"time\" and \"value\"");
        curve.keys.push_back(key);
      }
      // Checks the keys as a whole, after each was read; only a curve without a problem replaces
      // the field's old one.
      if (std::string problem = curve.problem(); !problem.empty()) fail(ctx, label, problem);
      *static_cast<AnimationCurve*>(field) = std::move(curve);
      return;
    }
    case FieldKind::structure: {
      expect(v.is_object(), ctx, label, "an object", v);
      // Only the keys present are visited, so members left out keep the values they had.
      for (const auto& [key, value] : v.items()) {
        const FieldInfo* f = nullptr;
        for (const FieldInfo& candidate : type.structure->fields) {
          // A member not marked as serialized is treated like one that does not exist, and naming
          // it is an error.
          if (candidate.name == key && candidate.serialized) f = &candidate;
        }
        if (!f) fail(ctx, label + "." + key, "unknown field");
        read_field_value(f->type, f->access(field), value, ctx, label + "." + key);
      }
      return;
    }
  }
}

// Each path is looked up from the base stored with it. The first one that fails throws; references
// before it are already set, and the queue is then not cleared.
void resolve_references(World& world, std::vector<FieldReadContext::PendingRef>& pending) {
  for (const auto& r : pending) {
    std::string_view path = r.path;
    std::string_view component;
    // "Door/Lock:Hinge" splits into the object path "Door/Lock" and the component name "Hinge".
    // The views point into r.path, which stays alive for the whole step.
    if (size_t colon = path.find(':'); colon != std::string_view::npos) {
      component = path.substr(colon + 1);
      path = path.substr(0, colon);
    }
    GameObject* o = find_by_path(world, r.base, path);
    if (!o) throw LoadError(r.where + ": reference to a missing object \"" + r.path + "\"");
    if (r.type->kind == FieldKind::object_ref) {
      if (!component.empty()) {
        throw LoadError(r.where + ": an object reference names no component: \"" + r.path + "\"");
      }
      r.type->set_ref(r.field, o, nullptr);
      continue;
    }
    Component* found = nullptr;
    for (const auto& c : o->components()) {
      // A given name narrows the search, but the component must still be accepted by the field's
      // type. Without a name the first accepted component in the object's order is taken.
      if (!component.empty() && c->type().name != component) continue;
      if (r.type->accepts(c.get())) {
        found = c.get();
        break;
      }
    }
    if (!found) {
      throw LoadError(r.where + ": \"" + r.path + "\" has no component of the field's type");
    }
    r.type->set_ref(r.field, nullptr, found);
  }
  pending.clear();
}

json write_field_value(const FieldType& type, const void* field, const World& world) {
  switch (type.kind) {
    case FieldKind::boolean:
      return *static_cast<const bool*>(field);
    case FieldKind::integer:
      return *static_cast<const int*>(field);
    case FieldKind::floating: {
      float f = *static_cast<const float*>(field);
      // JSON has no notation for infinity or NaN, so they are written as null.
      return std::isfinite(f) ? json(f) : json(nullptr);
    }
    case FieldKind::string:
      return *static_cast<const std::string*>(field);
    case FieldKind::vec2:
      return vec_json(&(*static_cast<const Vec2*>(field))[0], 2);
    case FieldKind::vec3:
      return vec_json(&(*static_cast<const Vec3*>(field))[0], 3);
    case FieldKind::vec4:
      return vec_json(&(*static_cast<const Vec4*>(field))[0], 4);
    case FieldKind::color: {
      const Color& c = *static_cast<const Color*>(field);
      return json::array({c.r, c.g, c.b, c.a});
    }
    case FieldKind::quat: {
      Vec3 e = to_euler(*static_cast<const Quat*>(field));
      return vec_json(&e[0], 3);
    }
    case FieldKind::enumeration: {
      int i = type.enum_get(field);
      const auto& names = *type.enum_names;
      // A value without a name is written as its plain number, so it is not lost.
      if (i >= 0 && i < static_cast<int>(names.size())) return names[static_cast<size_t>(i)];
      return i;
    }
    case FieldKind::layer_mask: {
      const LayerMask& m = *static_cast<const LayerMask*>(field);
      json a = json::array();
      for (int l = 0; l < 32; ++l) {
        // A set bit whose layer has no name is written as its number: bits 3 and 5, with only 3
        // named "Ground", give ["Ground", 5].
        if (m.contains(l)) a.push_back(world.layer_name(l).empty() ? json(l) : json(world.layer_name(l)));
      }
      return a;
    }
    case FieldKind::object_ref:
    case FieldKind::component_ref: {
      // Both kinds write the path of the object alone; for a component the name after the colon is
      // not added.
      GameObject* o = type.ref_object(field);
      return o ? json(o->path()) : json(nullptr);
    }
    case FieldKind::asset: {
      const void* a = type.get_asset(field);
      if (!a) return nullptr;
      // An asset the world knows no path for gets a fixed text, which sets it apart from the null
      // of an empty field.
      const std::string* p = world.asset_path(a);
      return p ? json(*p) : json("(made in code)");
    }
    case FieldKind::list: {
      json a = json::array();
      // list_at takes a non-const pointer; the elements are only read here.
      void* f = const_cast<void*>(field);
      size_t n = type.list_size(field);
      for (size_t i = 0; i < n; ++i) a.push_back(write_field_value(*type.element, type.list_at(f, i), world));
      return a;
    }
    case FieldKind::curve: {
      json keys = json::array();
      for (const Keyframe& k : static_cast<const AnimationCurve*>(field)->keys) {
        keys.push_back({{"time", k.time},
                        {"value", k.value},
                        {"inTangent", k.in_tangent},
                        {"outTangent", k.out_tangent}});
      }
      return keys;
    }
    case FieldKind::structure: {
      json o = json::object();
      for (const FieldInfo& fi : type.structure->fields) {
        // Goes through all members, including those not marked as serialized, and needs the
        // const_cast because access takes a non-const pointer.
        o[fi.name] = write_field_value(fi.type, fi.access(const_cast<void*>(field)), world);
      }
      return o;
    }
  }
  return nullptr;
}

}  // namespace fr

/*
 * Turns the component type registry and the world's layer names into one JSON Schema document.
 * Each creatable type becomes a definition named "type." plus its name, built field by field from
 * the declared field types, with defaults read from a freshly created instance. The definitions
 * for objects, components and layer names point at one another through "#/$defs/..." strings,
 * which lets an object hold child objects without endless nesting. Those strings resolve only
 * because scene_schema puts each target into "$defs" under exactly that name, so a rename has to
 * be made on both sides.
 */
#include "engine/scene_io/scene_schema.h"

#include <algorithm>
#include <string>

#include "engine/scene_io/field_json.h"

namespace fr {
namespace {

using nlohmann::json;

// Minimum and maximum are both n, so the length is exact; a caller may loosen the returned value,
// as the colour case does.
json numbers(int n) {
  return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", n}, {"maxItems", n}};
}

// A reference instead of the list itself, so the names stand once in the document however many
// layer fields there are.
const json kLayerName = {{"$ref", "#/$defs/layerName"}};

// Goes through layer slots 0 to 31 and leaves out the unnamed ones, so that an empty string is not
// offered as a layer.
json layer_names(const World& world) {
  json names = json::array();
  for (int l = 0; l < 32; ++l) {
    if (!world.layer_name(l).empty()) names.push_back(world.layer_name(l));
  }
  return {{"enum", names}};
}

// Declared ahead because structures and fields build each other's schemas in turn.
json field_schema(const FieldType& type, const World& world);

// The result is closed: a key that is not a serialized field of the structure fails the check.
json struct_schema(const StructInfo& info, const World& world) {
  json props = json::object();
  for (const FieldInfo& f : info.fields) {
    if (f.serialized) props[f.name] = field_schema(f.type, world);
  }
  return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
}

// Lists and structures are expanded in place by recursion, not by reference, so a structure type
// must not reach itself through its own fields.
json field_schema(const FieldType& type, const World& world) {
  switch (type.kind) {
    case FieldKind::boolean:
      return {{"type", "boolean"}};
    case FieldKind::integer:
      return {{"type", "integer"}, {"minimum", INT32_MIN}, {"maximum", INT32_MAX}};
    case FieldKind::floating:
      return {{"type", "number"}};
    case FieldKind::string:
      return {{"type", "string"}};
    case FieldKind::vec2:
      return numbers(2);
    case FieldKind::vec3:
      return numbers(3);
    case FieldKind::vec4:
      return numbers(4);
    // A rotation has three numbers in the file although its kind is a quaternion; the description
    // tells the editor's user why.
    case FieldKind::quat: {
      json e = numbers(3);
      e["description"] = "Euler angles in degrees [x, y, z]";
      return e;
    }
    case FieldKind::color: {
      // Three numbers are the minimum and the maximum is raised to four, so [1, 0, 0] and [1, 0,
      // 0, 1] both pass, as do "#ff0000" and "#ff0000ff".
      json list = numbers(3);
      list["maxItems"] = 4;
      return {{"anyOf",
               {{{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}}, list}}};
    }
    // Accepts a name or its index; with three names the indices run from 0 to 2.
    case FieldKind::enumeration: {
      const auto n = static_cast<int>(type.enum_names->size());
      return {{"anyOf",
               {{{"enum", *type.enum_names}},
                {{"type", "integer"}, {"minimum", 0}, {"maximum", n - 1}}}}};
    }
    // Three forms are accepted: the whole mask as an unsigned 32-bit number, one layer name, or a
    // list of names.
    case FieldKind::layer_mask: {
      return {{"anyOf",
               {{{"type", "integer"}, {"minimum", 0}, {"maximum", UINT32_MAX}},
                kLayerName,
                {{"type", "array"}, {"items", kLayerName}}}}};
    }
    case FieldKind::object_ref:
      return {{"type", {"string", "null"}},
              {"description",
               "an object path: \"/Root/Child\" from the scene, \"Child\" from "
               "the template's root"}};
    case FieldKind::component_ref:
      return {{"type", {"string", "null"}},
              {"description", "an object path, optionally \"path:Type\" to name the component"}};
    case FieldKind::asset:
      return {{"type", {"string", "null"}},
              {"description", "a " + type.asset_kind + " asset, by its path under assets/"}};
    case FieldKind::list:
      return {{"type", "array"}, {"items", field_schema(*type.element, world)}};
    case FieldKind::structure:
      return struct_schema(*type.structure, world);
    case FieldKind::curve: {
      json key = {{"type", "object"},
                  {"properties",
                   {{"time", {{"type", "number"}}},
                    {"value", {{"type", "number"}}},
                    {"inTangent", {{"type", "number"}}},
                    {"outTangent", {{"type", "number"}}}}},
                  {"required", {"time", "value"}},
                  {"additionalProperties", false}};
      return {{"type", "array"}, {"items", key}};
    }
  }
  // Reached only by a kind without a case above; an empty schema accepts any value.
  return json::object();
}

// The values a component of the type starts with: what a scene file gets when it leaves a
// field out.
json defaults_of(const TypeInfo& type, const World& world) {
  json out = json::object();
  if (!type.create) return out;
  // A throwaway instance that is read and then dropped. It has to live until the loop ends,
  // because the fields are read through a pointer obtained from it.
  std::unique_ptr<Component> c = type.create();
  void* self = type.self(c.get());
  for (const FieldInfo& f : type.fields) {
    if (!f.serialized) continue;
    json v = write_field_value(f.type, f.access(self), world);
    // A null value is not recorded, so such a field appears in the schema without a default.
    if (!v.is_null()) out[f.name] = std::move(v);
  }
  return out;
}

// The keys "type" and "enabled" are entered before the declared fields, so a field with either
// name would replace that entry.
json component_schema(const TypeInfo& type, const World& world) {
  json props = {{"type", {{"const", type.name}}}, {"enabled", {{"type", "boolean"}}}};
  const json defaults = defaults_of(type, world);
  for (const FieldInfo& f : type.fields) {
    if (!f.serialized) continue;
    json s = field_schema(f.type, world);
    if (auto d = defaults.find(f.name); d != defaults.end()) s["default"] = *d;
    props[f.name] = std::move(s);
  }
  return {{"type", "object"},
          {"properties", props},
          {"required", {"type"}},
          {"additionalProperties", false}};
}

// The root of a template file is checked against this too, which is why the closed key list has to
// admit "$schema".
json object_schema() {
  json layer = {{"anyOf", {{{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}, kLayerName}}};
  return {
      {"type", "object"},
      {"properties",
       {{"$schema", {{"type", "string"}}},
        {"name", {{"type", "string"}}},
        {"tag", {{"type", "string"}}},
        {"layer", layer},
        {"active", {{"type", "boolean"}}},
        {"position", numbers(3)},
        {"rotation", numbers(3)},
        {"scale", numbers(3)},
        {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
        {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}},
        {"template",
         {{"type", "string"}, {"description", "a template file, by its path under assets/"}}},
        {"overrides",
         {{"type", "object"},
          {"description", "\"[child path:]Type.field\": value, set after the template is copied"},
          {"propertyNames", {{"pattern", "^([^:]*:)?[A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_].*$"}}}}}}},
      {"additionalProperties", false}};
}

}  // namespace

// Types are gathered into a name list and a list of if/then cases, and the shared definitions are
// added afterwards.
json scene_schema(const World& world) {
  std::vector<const TypeInfo*> all = types().all();
  // The name and case arrays keep this order, so the output does not depend on the order the
  // registry returns.
  std::sort(all.begin(), all.end(),
            [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
  json defs = json::object();
  json names = json::array();
  json cases = json::array();
  for (const TypeInfo* t : all) {
    if (!t->create) continue;
    names.push_back(t->name);
    defs["type." + t->name] = component_schema(*t, world);
    // Each case applies its type's closed definition only when "type" matches. A component of type
    // "Light" would satisfy the "if" of its own case alone and be held to "type.Light".
    cases.push_back({{"if", {{"properties", {{"type", {{"const", t->name}}}}}}},
                     {"then", {{"$ref", "#/$defs/type." + t->name}}}});
  }
  defs["object"] = object_schema();
  defs["layerName"] = layer_names(world);
  // An unknown type matches no case, so it is this enum that rejects it; "required" catches a
  // component with no type at all.
  defs["component"] = {{"type", "object"},
                       {"properties", {{"type", {{"enum", names}}}}},
                       {"required", {"type"}},
                       {"allOf", cases}};
  defs["scene"] = {{"type", "object"},
                   {"properties",
                    {{"$schema", {{"type", "string"}}},
                     {"name", {{"type", "string"}}},
                     {"objects", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}}},
                   {"required", {"objects"}},
                   {"additionalProperties", false}};
  // The presence of "objects" decides which definition applies, so a file is checked as a scene or
  // as a single object, never as both.
  return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
          {"title", "freerun scene or template"},
          {"description",
           "A scene file ({\"objects\": [...]}) or a template file (one object). Made by "
           "freerun --schema from the fields every component type declares."},
          {"if", {{"required", {"objects"}}}},
          {"then", {{"$ref", "#/$defs/scene"}}},
          {"else", {{"$ref", "#/$defs/object"}}},
          {"$defs", defs}};
}

}  // namespace fr

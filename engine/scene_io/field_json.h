// Reading declared fields from JSON and writing them back, for scene files, templates,
// animation hooks and the trace.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/world.h"

namespace fr {

// Where a value is being read: enough to name it in an error, and to resolve references once
// every object of the file exists.
struct FieldReadContext {
  World* world = nullptr;
  std::string file;
  std::string object_path;
  Transform* base = nullptr;  // relative paths start here (a template's root); null: scene roots

  struct PendingRef {
    const FieldType* type;
    void* field;
    std::string path;
    Transform* base;
    std::string where;  // "file: object: Type.field"
  };
  std::vector<PendingRef>* pending = nullptr;  // null: references resolve at once
};

// Throws LoadError("file: object: label: problem").
void read_field_value(const FieldType& type, void* field, const nlohmann::json& value,
                      FieldReadContext& ctx, const std::string& label);

nlohmann::json write_field_value(const FieldType& type, const void* field, const World& world);

// Resolves the references collected while reading; throws LoadError for a dangling one.
void resolve_references(World& world, std::vector<FieldReadContext::PendingRef>& pending);

// An object by path: "/A/B" from the scene roots, "B/C" from base (or the roots when base is
// null), "" or "." for base itself.
GameObject* find_by_path(World& world, Transform* base, std::string_view path);

std::string json_type_name(const nlohmann::json& v);

}  // namespace fr

// The stored form of a template: its file and the JSON of its root object.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/world.h"

namespace fr {

struct TemplateData {
  std::string path;
  nlohmann::json root;
};

// Copies a template into the world (parent, then optional world position and rotation), sets its
// fields, wakes it. Throws LoadError on bad data.
GameObject& instantiate_template(World& world, const Template& t, Transform* parent,
                                 const Vec3* position, const Quat* rotation);

}  // namespace fr

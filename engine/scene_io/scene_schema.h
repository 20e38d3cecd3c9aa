// A JSON Schema of scene and template files, made from the declared fields of every registered
// component type, so that an editor can complete and check the files the loader reads.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/world.h"

namespace fr {

// The schema (draft 2020-12) of a scene file or a template file, with the layer names and the
// component types known to this world and the type registry.
nlohmann::json scene_schema(const World& world);

}  // namespace fr

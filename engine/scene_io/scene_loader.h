// Loading the project settings, scene files and templates into a world. Loading is strict: an
// unknown type or field, a wrong value type or a dangling reference is a LoadError naming the
// file, the object path and the field, and nothing of a failed file stays in the world.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene_io/load_error.h"
#include "platform/world.h"

namespace fr {

// Layers, tags and input bindings from assets/project.json.
void load_project(World& world, const std::string& path);

// Every object of the scene file, added to what the world holds.
void load_scene_file(World& world, const std::string& path);
void load_scene_json(World& world, const nlohmann::json& scene, const std::string& file);

// Registers the "template" asset kind and the scene loader by name (assets/scenes/NAME.json).
void install_scene_io(World& world);

nlohmann::json read_json_file(const std::string& path);

}  // namespace fr

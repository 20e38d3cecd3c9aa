// The built-in shaders as materials see them: their property names with default values and the
// blending a new material of that shader starts with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render.h"

namespace fr {

enum class ShaderKind { standard, graffiti, unlit, smoke };

struct ShaderInfo {
  std::string name;
  ShaderKind kind;
  std::vector<Material::FloatProperty> floats;
  std::vector<Material::ColorProperty> colors;
  BlendMode blend;
};

const ShaderInfo* find_shader(std::string_view name);

}  // namespace fr

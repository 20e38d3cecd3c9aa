// The built-in meshes, made once on first use: the primitives and the compound models built from
// them (the drone and the aircraft), with local bounds for culling.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace fr {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  uint8_t color[4];  // the compound models tint their parts; primitives are white
};

struct MeshData {
  int id = 0;  // index in the library
  const char* name = "";
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, clockwise seen from outside (left-handed)
  Vec3 bounds_center{0, 0, 0};
  Vec3 bounds_extents{0, 0, 0};
};

// The mesh by name, or null.
const MeshData* find_mesh(std::string_view name);
// Every mesh of the library, by id.
const std::vector<MeshData>& mesh_library();
// The unit quad the particles and screen passes draw with (not a scene mesh).
const MeshData& sprite_quad();

}  // namespace fr

// The built-in meshes, made once on first use: the primitives and the compound models built from
// them (the drone and the aircraft), with local bounds for culling.
#pragma once

#include <cstdint>
#include <string>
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

// How a vertex of a skinned mesh follows the bones: up to four of them, by index into the mesh's
// bone list, with weights that add up to 1 (unused places weigh 0).
struct SkinWeights {
  uint8_t bones[4] = {0, 0, 0, 0};
  float weights[4] = {1, 0, 0, 0};
};

// A run of a mesh's triangles drawn with one material slot.
struct MeshSlot {
  std::string name;
  uint32_t first_index = 0;
  uint32_t index_count = 0;
};

struct MeshData {
  int id = 0;  // index in the library
  const char* name = "";
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, clockwise seen from outside (left-handed)
  Vec3 bounds_center{0, 0, 0};
  Vec3 bounds_extents{0, 0, 0};
  // A skinned mesh (a figure) names the bones its vertices follow, where each bone stands in the
  // mesh's own space at rest (bones at rest are unrotated, so a position is the whole bind pose),
  // each vertex's weights, and its material slots, in index order. Rigid meshes leave these
  // empty and draw every slot's material over the whole mesh.
  std::vector<std::string> bones;
  std::vector<Vec3> bind_positions;
  std::vector<SkinWeights> skin;
  std::vector<MeshSlot> slots;
  bool skinned() const { return !bones.empty(); }
};

// Sets the bounds to the box around the vertices.
void fit_bounds(MeshData& mesh);

// The mesh by name, or null.
const MeshData* find_mesh(std::string_view name);
// Every mesh of the library, by id.
const std::vector<MeshData>& mesh_library();
// The figures' skinned meshes ("runner", "guard"), built in figure_mesh.cpp for the mannequin's
// skeleton at its 1.8 m.
MeshData make_runner_figure();
MeshData make_guard_figure();
// The unit quad the particles and screen passes draw with (not a scene mesh).
const MeshData& sprite_quad();

}  // namespace fr

// The GLSL sources of the built-in shaders (OpenGL 3.3 core; OpenGL ES 3.0 on the web).
#pragma once

#include <string>

#include "engine/render/shader_catalog.h"

namespace fr::gl {

// Vertex attribute locations shared by the meshes and the programs.
enum Attribute {
  a_position = 0,
  a_normal = 1,
  a_uv = 2,
  a_color = 3,
  i_row0 = 4,  // instance: model matrix rows, then normal matrix columns
  i_row1 = 5,
  i_row2 = 6,
  i_n0 = 7,
  i_n1 = 8,
  i_n2 = 9,
  a_bones = 10,  // skinned meshes: the four bones' indices, then their weights
  a_weights = 11,
};

// Skinning matrices lie in a float texture this many texels (bones times three rows) wide.
inline constexpr int kBonesPerTextureRow = 340;

// The mesh programs' vertex shaders come in two kinds: rigid instances placed by their model
// matrix, and skinned ones whose vertices follow their bones' matrices from the bone texture.
std::string surface_vertex_source(bool skinned = false);
std::string surface_fragment_source(ShaderKind kind);
std::string flat_vertex_source(bool skinned = false);
std::string flat_fragment_source();
std::string depth_vertex_source(bool skinned = false);
std::string depth_fragment_source();
std::string particle_vertex_source();
std::string particle_fragment_source();
std::string fullscreen_vertex_source();
std::string sky_vertex_source();
std::string sky_fragment_source();
std::string bright_fragment_source();
std::string blur_fragment_source();
std::string composite_fragment_source();
std::string ui_vertex_source();
std::string ui_fragment_source();

}  // namespace fr::gl

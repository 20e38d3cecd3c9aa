// A linked GLSL program and the locations of the uniforms the renderer sets, looked up once.
#pragma once

#include "engine/render/gl/gl_api.h"

#include <string>

namespace fr::gl {

enum Uniform {
  u_view_proj,
  u_view,
  u_proj,
  u_shadow_matrices,
  u_tex_st,
  u_color,
  u_emission,
  u_gloss,
  u_alpha_scale,
  u_slice,
  u_main_tex,
  u_shadow_map,
  u_shadow_mode,
  u_shadow_strength,
  u_shadow_texel,
  u_cascade_offset,
  u_cascade_far,
  u_cascade_count,
  u_view_forward,
  u_shadow_origin,
  u_shadow_distance,
  u_receive,
  u_to_sun,
  u_sun_color,
  u_ambient,
  u_eye,
  u_gamma_out,
  u_has_texture,
  u_src,
  u_bloom,
  u_bloom_on,
  u_intensity,
  u_threshold,
  u_direction,
  u_screen,
  u_tile,
  u_facade,
  u_ground,
  u_fog_distance,
  u_horizon,
  u_zenith,
  u_inv_view_proj,
  u_edge_mark,
  u_bump,
  u_bones,
  kUniformCount,
};

class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  // Compiles and links; throws std::runtime_error with the driver's log on failure.
  void build(const std::string& name, const std::string& vertex, const std::string& fragment);
  void use() const { glUseProgram(id_); }
  GLint operator[](Uniform u) const { return loc_[u]; }
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
  GLint loc_[kUniformCount] = {};
};

}  // namespace fr::gl

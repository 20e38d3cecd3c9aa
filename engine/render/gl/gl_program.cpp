/*
 * Turns a vertex and a fragment source into one linked GL program and stores where each known
 * uniform lives, so that drawing code can index the program by enumerator instead of by name.
 * build compiles both stages, links them and then fills the location table; a failed compile or
 * link leaves as std::runtime_error with the driver's log. A GL context must be current for
 * building and for destroying a program that was built.
 */
#include "engine/render/gl/gl_program.h"

#include <stdexcept>
#include <vector>

namespace fr::gl {
namespace {

// In the order of the Uniform enumeration.
const char* const kUniformNames[kUniformCount] = {
    "u_view_proj",
    "u_view",
    "u_proj",
    "u_shadow_matrices",
    "u_tex_st",
    "u_color",
    "u_emission",
    "u_gloss",
    "u_alpha_scale",
    "u_slice",
    "u_main_tex",
    "u_shadow_map",
    "u_shadow_mode",
    "u_shadow_strength",
    "u_shadow_texel",
    "u_cascade_offset",
    "u_cascade_far",
    "u_cascade_count",
    "u_view_forward",
    "u_shadow_origin",
    "u_shadow_distance",
    "u_receive",
    "u_to_sun",
    "u_sun_color",
    "u_ambient",
    "u_eye",
    "u_gamma_out",
    "u_has_texture",
    "u_src",
    "u_bloom",
    "u_bloom_on",
    "u_intensity",
    "u_threshold",
    "u_direction",
    "u_screen",
    "u_tile",
    "u_facade",
    "u_ground",
    "u_fog_distance",
    "u_horizon",
    "u_zenith",
    "u_inv_view_proj",
    "u_edge_mark",
    "u_bump",
    "u_bones",
};

GLuint compile(const std::string& name, GLenum kind, const std::string& source) {
  GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so that log.data() is a valid empty string even when the driver
    // reports no log.
    std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    glDeleteShader(s);
    throw std::runtime_error("shader \"" + name + "\" (" +
                             (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                             ") does not compile: " + log.data());
  }
  return s;
}

}  // namespace

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

void Program::build(const std::string& name, const std::string& vertex,
                    const std::string& fragment) {
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertex);
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragment);
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // GL only marks an attached shader for deletion, so both live on until the program itself is
  // deleted.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
    glGetProgramInfoLog(id_, len, nullptr, log.data());
    throw std::runtime_error("shader \"" + name + "\" does not link: " + log.data());
  }
  // A uniform that the linked program does not use gets location -1, which the glUniform calls
  // silently ignore, so one table serves every shader.
  for (int u = 0; u < kUniformCount; ++u)
    loc_[u] = glGetUniformLocation(id_, kUniformNames[u]);
}

}  // namespace fr::gl

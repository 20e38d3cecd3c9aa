// GPU-side objects the GL renderer keeps: framebuffers, the library's meshes in vertex arrays,
// and the cache that uploads textures (again when their content or the mip-map limit changes).
#pragma once

#include "engine/render/gl/gl_api.h"

#include <memory>
#include <vector>

#include "engine/render/mesh_library.h"
#include "platform/render.h"

namespace fr::gl {

// Textures are created and changed on a unit of their own that no sampler reads: setting one up
// in the middle of a frame (a texture's first draw, a resized render target) leaves the textures
// bound for the samplers in place.
constexpr int kSetupTextureUnit = 7;
void bind_for_setup(GLuint texture);

// A colour texture with an optional depth buffer to draw into.
struct Framebuffer {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  GLenum format = 0;

  Framebuffer() = default;
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;
  Framebuffer(Framebuffer&& o) noexcept { *this = std::move(o); }
  Framebuffer& operator=(Framebuffer&& o) noexcept;
  ~Framebuffer() { release(); }

  // (Re)creates it when the size or format differ.
  void ensure(int w, int h, GLenum internal_format, bool with_depth);
  void release();
};

// The sun's depth map, compared in the shader (hardware filtered for soft shadows).
struct ShadowMap {
  GLuint fbo = 0, depth = 0;
  int size = 0;
  ~ShadowMap();
  void ensure(int s);
  void set_filter(bool smooth);

 private:
  bool smooth_ = false;
};

// A mesh of the library in a vertex array whose instance attributes point into one shared
// instance buffer (re-pointed per batch).
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLuint skin_vbo = 0;  // a skinned mesh's bones and weights
  GLsizei index_count = 0;
};

class MeshCache {
 public:
  MeshCache(GLuint instance_buffer, GLuint particle_buffer);
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  const GpuMesh& mesh(int id) const { return meshes_[static_cast<size_t>(id)]; }
  const GpuMesh& sprite() const { return sprite_; }
  // The buffers the next draws read their instances and particles from.
  void use_buffers(GLuint instances, GLuint particles) {
    instance_buffer_ = instances;
    particle_buffer_ = particles;
  }
  // Points the instance attributes of the bound vertex array at instance `first`.
  void point_instances(uint32_t first) const;
  void point_particles(uint32_t first) const;

 private:
  GpuMesh upload(const MeshData& m, bool particles);
  std::vector<GpuMesh> meshes_;
  GpuMesh sprite_;
  GLuint instance_buffer_, particle_buffer_;
};

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  GLuint get(const Texture& texture, int mip_limit);
  GLuint white() const { return white_; }

 private:
  std::shared_ptr<int> device_;  // textures' GL copies are freed only while this lives
  GLuint white_ = 0;
};

}  // namespace fr::gl

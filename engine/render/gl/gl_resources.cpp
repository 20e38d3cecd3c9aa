/*
 * Builds and frees the GL objects behind render targets, the shadow map, mesh vertex arrays and
 * textures, so a GL context must be current, also when their owners are destroyed. The render
 * targets build themselves in ensure() and return early while nothing changed, whereas the meshes
 * are uploaded once, when their cache is constructed. Vertex arrays leave upload() with their
 * instance attributes enabled but not aimed, so point_instances() or point_particles() has to run
 * before a draw. Texture copies are made on first use and hang on the Texture itself, tied to
 * their cache by a shared token.
 */
#include "engine/render/gl/gl_resources.h"

#include <algorithm>
#include <cstddef>

#include "engine/render/frame_plan.h"
#include "engine/render/gl/gl_shaders.h"

namespace fr::gl {
namespace {

// The GL copy of one texture, kept in Texture::backend_data.
struct TextureHandle {
  GLuint id = 0;
  uint64_t version = 0;
  // A wanted limit is at least 0, so -1 never matches it and a new handle counts as out of date.
  int limit = -1;
  std::weak_ptr<int> device;
  // Runs when the last owner of the handle goes, which may be after the cache. The token has then
  // expired and the GL call is skipped, as the context may be gone too.
  ~TextureHandle() {
    if (id && !device.expired()) glDeleteTextures(1, &id);
  }
};

}  // namespace

Framebuffer& Framebuffer::operator=(Framebuffer&& o) noexcept {
  if (this != &o) {
    release();
    fbo = o.fbo, color = o.color, depth = o.depth;
    width = o.width, height = o.height, format = o.format;
    // The source is left with zero names, so its destructor deletes nothing that now belongs to
    // this object.
    o.fbo = o.color = o.depth = 0;
    o.width = o.height = 0;
  }
  return *this;
}

// Leaves the setup unit active: code that binds a sampler's texture afterwards must select its own
// unit first.
void bind_for_setup(GLuint texture) {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kSetupTextureUnit));
  glBindTexture(GL_TEXTURE_2D, texture);
}

// A rebuild leaves the new framebuffer bound, while the early return leaves the binding alone, so
// callers should bind fbo themselves. A rebuild also discards the contents and may change the
// names.
void Framebuffer::ensure(int w, int h, GLenum internal_format, bool with_depth) {
  if (fbo && w == width && h == height && internal_format == format && (depth != 0) == with_depth) {
    return;
  }
  release();
  width = w, height = h, format = internal_format;
  glGenTextures(1, &color);
  bind_for_setup(color);
  // Anything but GL_RGBA8 is taken as a half-float format such as GL_RGBA16F. OpenGL ES rejects a
  // mismatched format and type even when no pixels are passed.
  const GLenum type = internal_format == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_HALF_FLOAT;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal_format), w, h, 0, GL_RGBA, type,
               nullptr);
  // Only level 0 exists. The default minifying filter expects mip-maps and would leave the texture
  // incomplete, so it must be replaced.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  if (with_depth) {
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
}

// Zeroing the names makes a second call do nothing, and makes the next ensure() rebuild.
void Framebuffer::release() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (color) glDeleteTextures(1, &color);
  if (depth) glDeleteRenderbuffers(1, &depth);
  fbo = color = depth = 0;
  width = height = 0;
}

ShadowMap::~ShadowMap() {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  if (depth) glDeleteTextures(1, &depth);
}

// Unlike Framebuffer, this keeps its two names for life: a new size only reallocates the storage
// under the same texture.
void ShadowMap::ensure(int s) {
  if (depth && s == size) return;
  if (!depth) {
    glGenTextures(1, &depth);
    glGenFramebuffers(1, &fbo);
  }
  size = s;
  bind_for_setup(depth);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, s, s, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // A lookup now returns a comparison instead of a depth: 1 where the reference is at most the
  // stored depth (lit), 0 where it is behind it.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  const GLint filter = smooth_ ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  // With no colour attachment, desktop GL calls the framebuffer incomplete unless its draw and
  // read buffers are off. Both settings are stored in the framebuffer.
  const GLenum no_colour = GL_NONE;
  glDrawBuffers(1, &no_colour);  // glDrawBuffer is missing from OpenGL ES
  glReadBuffer(GL_NONE);
}

void ShadowMap::set_filter(bool smooth) {
  // Before the first ensure() there is no texture to change, so the choice is only remembered and
  // ensure() applies it.
  if (smooth == smooth_ || !depth) {
    smooth_ = smooth;
    return;
  }
  smooth_ = smooth;
  const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
  bind_for_setup(depth);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

MeshCache::MeshCache(GLuint instance_buffer, GLuint particle_buffer)
    : instance_buffer_(instance_buffer), particle_buffer_(particle_buffer) {
  // Library order becomes the index that mesh(id) uses.
  for (const MeshData& m : mesh_library())
    meshes_.push_back(upload(m, false));
  sprite_ = upload(sprite_quad(), true);
}

MeshCache::~MeshCache() {
  // The sprite joins the list so that one loop frees everything.
  meshes_.push_back(sprite_);
  for (GpuMesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    if (m.skin_vbo) glDeleteBuffers(1, &m.skin_vbo);
  }
}

GpuMesh MeshCache::upload(const MeshData& m, bool particles) {
  GpuMesh g;
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)),
               m.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  // The vertex array records this binding, so the index buffer must stay bound until the array
  // itself is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
               GL_STATIC_DRAW);
  g.index_count = static_cast<GLsizei>(m.indices.size());
  const GLsizei stride = sizeof(MeshVertex);
  auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(a_position);
  glVertexAttribPointer(a_position, 3, GL_FLOAT, GL_FALSE, stride,
                        at(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(a_normal);
  glVertexAttribPointer(a_normal, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(a_uv);
  glVertexAttribPointer(a_uv, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, uv)));
  glEnableVertexAttribArray(a_color);
  // Normalised: a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(a_color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        at(offsetof(MeshVertex, color)));
  if (m.skinned()) {
    glGenBuffers(1, &g.skin_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.skin_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.skin.size() * sizeof(SkinWeights)),
                 m.skin.data(), GL_STATIC_DRAW);
    const GLsizei skin_stride = sizeof(SkinWeights);
    glEnableVertexAttribArray(a_bones);
    // Not normalised: bone 17 arrives as 17.0, and the shader rounds it back to an integer.
    glVertexAttribPointer(a_bones, 4, GL_UNSIGNED_BYTE, GL_FALSE, skin_stride,
                          at(offsetof(SkinWeights, bones)));
    glEnableVertexAttribArray(a_weights);
    glVertexAttribPointer(a_weights, 4, GL_FLOAT, GL_FALSE, skin_stride,
                          at(offsetof(SkinWeights, weights)));
  }
  if (particles) {
    glBindBuffer(GL_ARRAY_BUFFER, particle_buffer_);
    // The particle shader's own inputs, at the locations where mesh programs read i_row0 and
    // i_row1.
    for (GLuint a : {4u, 5u}) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  } else {
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
    for (GLuint a = i_row0; a <= i_n2; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
  glBindVertexArray(0);
  return g;
}

// Stands in for a base-instance draw, which OpenGL 3.3 and ES 3.0 lack. The mesh's vertex array
// must be bound, since the pointers are stored in it.
void MeshCache::point_instances(uint32_t first) const {
  glBindBuffer(GL_ARRAY_BUFFER, instance_buffer_);
  const size_t base = first * sizeof(InstanceData);
  const GLsizei stride = sizeof(InstanceData);
  // InstanceData must begin with six Vec4s, rows before normal columns: r = 1 aims i_row1 one Vec4
  // past base and i_n1 four past it.
  for (GLuint r = 0; r < 3; ++r) {
    glVertexAttribPointer(i_row0 + r, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + r * sizeof(Vec4)));
    glVertexAttribPointer(i_n0 + r, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + (3 + r) * sizeof(Vec4)));
  }
}

// Needs the sprite's vertex array bound. Each particle starts with position and size, followed by
// its colour in the next Vec4.
void MeshCache::point_particles(uint32_t first) const {
  glBindBuffer(GL_ARRAY_BUFFER, particle_buffer_);
  const size_t base = first * sizeof(ParticleInstance);
  const GLsizei stride = sizeof(ParticleInstance);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(base));
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + sizeof(Vec4)));
}

// Only the token's identity and lifetime matter, not its value.
TextureCache::TextureCache() : device_(std::make_shared<int>(0)) {
  glGenTextures(1, &white_);
  bind_for_setup(white_);
  const uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

TextureCache::~TextureCache() {
  glDeleteTextures(1, &white_);
}

GLuint TextureCache::get(const Texture& texture, int mip_limit) {
  if (texture.mip_count() == 0) return white_;
  auto handle = std::static_pointer_cast<TextureHandle>(texture.backend_data);
  // An expired token locks to null and another cache's token differs, so in both cases the old id
  // is not reused.
  if (!handle || handle->device.lock() != device_) {
    handle = std::make_shared<TextureHandle>();
    handle->device = device_;
    texture.backend_data = handle;
  }
  // The top `limit` levels are dropped: the GPU copy starts at that level.
  const int limit = texture.mipmaps ? std::clamp(mip_limit, 0, texture.mip_count() - 1) : 0;
  if (handle->id && handle->version == texture.version() && handle->limit == limit)
    return handle->id;
  if (!handle->id) glGenTextures(1, &handle->id);
  bind_for_setup(handle->id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // With 11 levels from 1024 down to 1 and a limit of 2, 9 levels remain: GPU level 0 is the 256
  // one. A limit of 20 is clamped to 10 and keeps just the last level.
  const int levels = texture.mipmaps ? texture.mip_count() - limit : 1;
  for (int l = 0; l < levels; ++l) {
    glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, texture.level_width(l + limit),
                 texture.level_height(l + limit), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.pixels(l + limit));
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // Ends the chain at the last level uploaded. When the limit rises, larger-numbered levels from
  // the earlier upload still exist under this name and must stay out of use.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  texture.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = texture.wrap == Texture::Wrap::repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  handle->version = texture.version();
  handle->limit = limit;
  return handle->id;
}

}  // namespace fr::gl

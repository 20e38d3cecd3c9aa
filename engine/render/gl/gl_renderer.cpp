/*
 * Draws each planned frame with OpenGL and keeps the finished picture for screenshots. Submit
 * uploads the frame's instances, particles and bones first, then fills the shadow map, draws the
 * views, runs bloom and compositing, draws the UI and copies the result to the window. That order
 * matters: the views sample the shadow map, and the UI can show textures that views have drawn.
 * The passes talk through shared GL state (culling, blending, depth writes, bound texture units)
 * and through members such as shadows_drawn_ and draw_calls_, so a pass that changes state has to
 * restore it or the next one has to set it.
 */
#include "engine/render/gl/gl_renderer.h"

#include <stb_image_write.h>
#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

#include "engine/render/gl/gl_shaders.h"
#include "engine/render/shader_catalog.h"
#include "platform/files.h"
#include "platform/log.h"

namespace fr {

using gl::Program;

namespace {

// Units 0 and 1 are reused between programs. The shadow map and the bloom texture can share unit 1
// because the surface programs read the one and the composite program the other, and each pass
// binds its own texture before drawing.
constexpr int kMainTextureUnit = 0;
constexpr int kShadowUnit = 1;
constexpr int kBloomUnit = 1;
constexpr int kBoneUnit = 2;

// Leaves the given unit active, so a later plain glBindTexture would land on that unit.
void bind_texture(int unit, GLuint texture) {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture);
}

// Makes sure a stream buffer holds `bytes`, growing it by doubling. When `orphan`, the old
// contents are orphaned so the driver never waits for the previous frame; else the buffer gets
// new storage only when it grows.
void stream(GLuint buffer, size_t& capacity, const void* data, size_t bytes, bool orphan) {
  // With a capacity of 100, a request for 150 bytes gives max(150, 200, 16) = 200. The floor of 16
  // gives even an empty first upload real storage, so the buffer can be attached to vertex arrays
  // before there is any data.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const bool grows = bytes > capacity || capacity == 0;
  if (grows) capacity = std::max({bytes, capacity * 2, size_t{16}});
  if (grows || orphan) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  // Only the first `bytes` are written; whatever lies beyond them up to the capacity is undefined
  // or left from an earlier frame, so draws have to stay within the uploaded count.
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// The sun's direction and colour and the ambient light from above and below (defaults when the
// scene has no sun); programs without some of them ignore those.
void set_sun(const Program& p, const SunPlan& sun) {
  // The plan holds the direction the light travels in, while the shaders want the direction
  // towards the sun, hence the minus. Without a sun it points straight up with a black colour,
  // which leaves only the even 0.5 ambient.
  const Vec3 to_sun = sun.present ? -sun.direction : Vec3(0, 1, 0);
  const Vec3 sun_color = sun.present ? sun.color : Vec3(0);
  const Vec3 ambient = sun.present ? sun.ambient : Vec3(0.5f);
  const Vec3 ground = sun.present ? sun.ground : Vec3(0.5f);
  glUniform3fv(p[gl::u_to_sun], 1, glm::value_ptr(to_sun));
  glUniform3fv(p[gl::u_sun_color], 1, glm::value_ptr(sun_color));
  glUniform3fv(p[gl::u_ambient], 1, glm::value_ptr(ambient));
  glUniform3fv(p[gl::u_ground], 1, glm::value_ptr(ground));
}

// Additive adds the source scaled by its alpha and leaves the destination whole; every other
// blended mode weights the destination by one minus that alpha.
void set_blend(BlendMode mode) {
  if (mode == BlendMode::opaque) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, mode == BlendMode::additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

// Needs a current GL context on the calling thread. The context is checked before any GL object is
// made, and a failed check or a GL error left at the end is reported by throwing.
GlRenderer::GlRenderer(std::shared_ptr<RenderSurface> surface, const RendererOptions& options)
    : surface_(std::move(surface)) {
  if (std::string problem = gl::context_problem(); !problem.empty()) {
    throw std::runtime_error(problem);
  }
  const std::string vs = gl::surface_vertex_source();
  standard_.build("standard", vs, gl::surface_fragment_source(ShaderKind::standard));
  graffiti_.build("graffiti", vs, gl::surface_fragment_source(ShaderKind::graffiti));
  unlit_.build("unlit", vs, gl::surface_fragment_source(ShaderKind::unlit));
  flat_.build("flat colours", gl::flat_vertex_source(), gl::flat_fragment_source());
  depth_.build("shadow depth", gl::depth_vertex_source(), gl::depth_fragment_source());
  // Skinned meshes get their own builds of the mesh programs with the same fragment sources, so
  // only the vertex stage differs; surface_program and the depth and flat passes pick between the
  // pairs per batch.
  const std::string skinned_vs = gl::surface_vertex_source(true);
  skinned_standard_.build("skinned standard", skinned_vs,
                          gl::surface_fragment_source(ShaderKind::standard));
  skinned_graffiti_.build("skinned graffiti", skinned_vs,
                          gl::surface_fragment_source(ShaderKind::graffiti));
  skinned_unlit_.build("skinned unlit", skinned_vs, gl::surface_fragment_source(ShaderKind::unlit));
  skinned_flat_.build("skinned flat colours", gl::flat_vertex_source(true),
                      gl::flat_fragment_source());
  skinned_depth_.build("skinned shadow depth", gl::depth_vertex_source(true),
                       gl::depth_fragment_source());
  glGenTextures(1, &bone_texture_);
  particle_.build("smoke", gl::particle_vertex_source(), gl::particle_fragment_source());
  sky_.build("sky", gl::sky_vertex_source(), gl::sky_fragment_source());
  const std::string fullscreen = gl::fullscreen_vertex_source();
  bright_.build("bloom bright pass", fullscreen, gl::bright_fragment_source());
  blur_.build("bloom blur", fullscreen, gl::blur_fragment_source());
  composite_.build("composite", fullscreen, gl::composite_fragment_source());
  ui_.build("ui", gl::ui_vertex_source(), gl::ui_fragment_source());

  for (int i = 0; i < kStreamBuffers; ++i) {
    glGenBuffers(1, &instance_buffers_[i].id);
    glGenBuffers(1, &particle_buffers_[i].id);
  }
  glGenBuffers(1, &ui_buffer_);
  glGenVertexArrays(1, &empty_vao_);
  glGenVertexArrays(1, &ui_vao_);
  glBindVertexArray(ui_vao_);
  // glVertexAttribPointer records whichever buffer is bound here into the vertex array. draw_ui
  // can therefore bind ui_vao_ alone, and the link survives the buffer getting new storage because
  // its name stays the same.
  glBindBuffer(GL_ARRAY_BUFFER, ui_buffer_);
  const GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  // GL_TRUE scales the colour bytes to 0..1, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, mode)));
  glBindVertexArray(0);

  // The caches start on the first buffer pair; upload_instances points them at the pair in use
  // before each frame is drawn.
  meshes_ = std::make_unique<gl::MeshCache>(instance_buffers_[0].id, particle_buffers_[0].id);
  textures_ = std::make_unique<gl::TextureCache>();
  shadow_.ensure(1);  // a shadow sampler must always have a depth texture behind it

  // A font that fails to load is not fatal: font_texture_ stays 0, and draw_ui then hands the
  // geometry builder no font.
  if (font_.load(options.font_path)) {
    glGenTextures(1, &font_texture_);
    gl::bind_for_setup(font_texture_);
    // The atlas has one byte per pixel and its rows are packed tightly, so GL must not assume its
    // default padding of rows to 4 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.atlas_size(), font_.atlas_size(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, font_.bitmap().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // The atlas's padding keeps glyphs apart up to this level only.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, FontAtlas::kMaxMipLevel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    log_warning("cannot load the font " + options.font_path + ": text is not drawn");
  }
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    throw std::runtime_error("OpenGL error " + std::to_string(e) + " while setting up drawing");
  }
}

// Runs before the members are destroyed. As surface_ is declared first it is released last, so the
// renderer keeps its share of the surface until the programs, caches and targets are gone.
GlRenderer::~GlRenderer() {
  for (int i = 0; i < kStreamBuffers; ++i) {
    glDeleteBuffers(1, &instance_buffers_[i].id);
    glDeleteBuffers(1, &particle_buffers_[i].id);
  }
  glDeleteBuffers(1, &ui_buffer_);
  glDeleteVertexArrays(1, &empty_vao_);
  glDeleteVertexArrays(1, &ui_vao_);
  if (font_texture_) glDeleteTextures(1, &font_texture_);
  glDeleteTextures(1, &bone_texture_);
}

PassDrawCalls GlRenderer::submit(World& world, FramePlan& plan) {
  PassDrawCalls calls;
  // Each pass's share: the calls issued since the last look.
  auto since = [this, counted = 0]() mutable {
    const int n = draw_calls_ - counted;
    counted = draw_calls_;
    return n;
  };
  // Must be reset before the first call of since(), whose own count starts at 0. If the shadows
  // issue 12 draws and the total is 40 after the next view, since() returns 12 and then 28.
  draw_calls_ = 0;
  Resolution window = surface_size();
  // A window without area would ask for framebuffers of size zero, so each side is at least 1.
  window.width = std::max(window.width, 1);
  window.height = std::max(window.height, 1);

  // Everything below draws from these uploads by offset, in the shadow pass as well as in each
  // view, so they are done once and first.
  upload_instances(plan);
  draw_shadows(plan);
  calls.shadows = since();
  const ViewPlan* screen = nullptr;
  for (size_t i = 0; i < plan.view_count; ++i) {
    const ViewPlan& v = plan.views[i];
    // A view without a target name is for the screen and goes to the half-float scene_ in linear
    // colour; a named one goes to its own 8-bit texture, already gamma-encoded. Screen views share
    // scene_ and each clears it, so the last one is what post_process receives.
    if (v.target.empty()) {
      scene_.ensure(v.size.width, v.size.height, GL_RGBA16F, true);
      glBindFramebuffer(GL_FRAMEBUFFER, scene_.fbo);
      draw_view(plan, v, true);
      screen = &v;
      calls.screen_view += since();
    } else {
      gl::Framebuffer& t = named_target(v.target, v.size);
      glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
      draw_view(plan, v, false);
      calls.texture_views += since();
    }
  }
  post_process(screen, window);
  calls.effects = since();
  draw_ui(world, window);
  calls.ui = since();

  // Both sides have the same size, so nothing is scaled and GL_NEAREST copies pixel for pixel. The
  // picture stays in picture_ because the window's own buffer need not keep its contents once
  // shown.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, picture_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, window.width, window.height, 0, 0, window.width, window.height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  has_picture_ = true;
  return calls;
}

void GlRenderer::upload_instances(const FramePlan& plan) {
  // With three buffers the turn runs 1, 2, 0, 1 and so on, so a buffer is written again three
  // frames later. That is why stream is called without orphaning here.
  stream_turn_ = (stream_turn_ + 1) % kStreamBuffers;
  StreamBuffer& instances = instance_buffers_[stream_turn_];
  StreamBuffer& particles = particle_buffers_[stream_turn_];
  stream(instances.id, instances.capacity, plan.instances.data(),
         plan.instances.size() * sizeof(InstanceData), false);
  stream(particles.id, particles.capacity, plan.particle_instances.data(),
         plan.particle_instances.size() * sizeof(ParticleInstance), false);
  // The buffer names change each frame, so the mesh cache must learn them before any draw, or it
  // would read the instances of an earlier frame.
  meshes_->use_buffers(instances.id, particles.id);
  upload_bones(plan);
}

// Three texels (a matrix's rows) per bone, kBonesPerTextureRow bones to a row of the texture,
// which grows by whole rows and never shrinks; read with texelFetch, so unfiltered.
void GlRenderer::upload_bones(const FramePlan& plan) {
  constexpr int kWidth = gl::kBonesPerTextureRow * 3;
  const size_t texels = plan.bone_rows.size();
  // Rounds up to whole rows: one texel more than a full row gives 2 rows. A frame without bones
  // still gets 1, so the texture has storage from the first frame on.
  const int rows = std::max(1, static_cast<int>((texels + kWidth - 1) / kWidth));
  bone_upload_.assign(plan.bone_rows.begin(), plan.bone_rows.end());
  // GL reads whole rows from this array, so the last one is filled up with zeros; without that the
  // upload would read past the end.
  bone_upload_.resize(static_cast<size_t>(rows) * kWidth, Vec4(0));
  gl::bind_for_setup(bone_texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (rows > bone_texture_rows_) {
    bone_texture_rows_ = rows;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kWidth, rows, 0, GL_RGBA, GL_FLOAT,
                 bone_upload_.data());
    // The default minification filter expects mipmaps, and a texture without them would count as
    // incomplete and not return the matrices.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  } else if (texels > 0) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, rows, GL_RGBA, GL_FLOAT, bone_upload_.data());
  }
  // Stays bound for the whole frame: the passes put their own textures on units 0 and 1, so they
  // need only set the u_bones uniform.
  bind_texture(kBoneUnit, bone_texture_);
}

void GlRenderer::draw_shadows(const FramePlan& plan) {
  const SunPlan& sun = plan.sun;
  // Set before the early return because set_lighting reads it to choose the shadow mode. With
  // shadows off the map keeps its old contents and the shaders are told not to use it.
  shadows_drawn_ = sun.shadows != ShadowMode::off;
  if (!shadows_drawn_) return;
  shadow_.ensure(sun.shadow_map_size);
  shadow_.set_filter(sun.shadows == ShadowMode::soft);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_.fbo);
  glViewport(0, 0, shadow_.size, shadow_.size);
  // glClear obeys the depth mask, so writes must be on or the depths of the last frame would
  // remain. It ignores the viewport, which makes this one clear cover all the cascades.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);  // thin and open shapes (the ground plane, quads) cast from both sides
  // Pushes the stored depths slightly away from the light, more on steep slopes, so that a surface
  // does not shadow itself. It is switched off again at the end so that the views are not shifted
  // too.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  const int tile = shadow_.size / 2;
  for (int c = 0; c < sun.cascade_count; ++c) {
    const ShadowCascade& cascade = sun.cascades[c];
    // The cascades share one map as a 2 x 2 grid, which leaves room for four. In a map of 2048 a
    // tile is 1024, and cascade 3 lands at (1024, 1024).
    glViewport((c % 2) * tile, (c / 2) * tile, tile, tile);
    // Starts empty for each cascade, so that the first batch always uploads this cascade's matrix
    // even when its program was the last one used.
    const Program* current = nullptr;
    for (uint32_t i = cascade.first; i < cascade.first + cascade.count; ++i) {
      const DrawBatch& b = sun.casters[i];
      const Program& p = b.mesh->skinned() ? skinned_depth_ : depth_;
      if (&p != current) {
        p.use();
        glUniformMatrix4fv(p[gl::u_view_proj], 1, GL_FALSE, glm::value_ptr(cascade.matrix));
        glUniform1i(p[gl::u_bones], kBoneUnit);
        current = &p;
      }
      draw_instanced(b);
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws what writes depth first, then the sky, the transparent batches and the particles. The
// later ones test against the depth of the opaque batches but do not write their own, so they
// cannot hide one another.
void GlRenderer::draw_view(const FramePlan& plan, const ViewPlan& view, bool linear_target) {
  glViewport(0, 0, view.size.width, view.size.height);
  // Clearing bypasses the shaders, so the conversion they would do is made here: linear for the
  // scene target, the colour as given for a named texture.
  const Vec3 clear = linear_target
                         ? linear_color(view.clear_color)
                         : Vec3(view.clear_color.r, view.clear_color.g, view.clear_color.b);
  glClearColor(clear.x, clear.y, clear.z, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  // Unlike GL_LESS, this also passes a fragment lying exactly at the cleared depth of 1.0.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the game's meshes are wound for its left-handed space
  glDisable(GL_BLEND);
  // A flat view draws the opaque batches only; its sky, transparent batches and particles are
  // skipped.
  if (view.flat) {
    draw_flat(plan, view, linear_target);
    return;
  }
  draw_batches(plan, view, view.opaque, linear_target);
  glDepthMask(GL_FALSE);
  if (view.sky) draw_sky(plan, view);
  draw_batches(plan, view, view.transparent, linear_target);
  draw_particles(plan, view, linear_target);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Batches are told apart by mesh alone; their materials are not read. The camera and sun uniforms
// are sent again whenever the program changes, since each program keeps its own.
void GlRenderer::draw_flat(const FramePlan& plan, const ViewPlan& view, bool linear_target) {
  const Mat4 view_proj = view.projection * view.view;
  const Program* current = nullptr;
  for (const DrawBatch& b : view.opaque) {
    const Program& p = b.mesh->skinned() ? skinned_flat_ : flat_;
    if (&p != current) {
      p.use();
      glUniformMatrix4fv(p[gl::u_view_proj], 1, GL_FALSE, glm::value_ptr(view_proj));
      set_sun(p, plan.sun);
      glUniform1i(p[gl::u_gamma_out], linear_target ? 0 : 1);
      glUniform1i(p[gl::u_bones], kBoneUnit);
      current = &p;
    }
    draw_instanced(b);
  }
}

void GlRenderer::draw_sky(const FramePlan& plan, const ViewPlan& view) {
  sky_.use();
  // The inverse takes a point on the screen back into the world, which together with the eye gives
  // the viewing direction of each pixel.
  const Mat4 inverse = glm::inverse(view.projection * view.view);
  glUniformMatrix4fv(sky_[gl::u_inv_view_proj], 1, GL_FALSE, glm::value_ptr(inverse));
  glUniform3fv(sky_[gl::u_eye], 1, glm::value_ptr(view.eye));
  const Vec3 to_sun = plan.sun.present ? -plan.sun.direction : Vec3(0, 1, 0);
  const Vec3 sun_color = plan.sun.present ? plan.sun.color : Vec3(0);
  glUniform3fv(sky_[gl::u_to_sun], 1, glm::value_ptr(to_sun));
  glUniform3fv(sky_[gl::u_sun_color], 1, glm::value_ptr(sun_color));
  glUniform3fv(sky_[gl::u_horizon], 1, glm::value_ptr(view.horizon));
  glUniform3fv(sky_[gl::u_zenith], 1, glm::value_ptr(view.zenith));
  // One triangle covers the screen, and with culling off its winding does not matter. Culling is
  // switched on again for the batches that follow.
  glDisable(GL_CULL_FACE);
  draw_fullscreen();
  glEnable(GL_CULL_FACE);
}

// A shader name missing from the catalog falls back to the standard program. The smoke shader on
// an ordinary mesh is drawn as unlit, because the particle program is kept for draw_particles.
const Program& GlRenderer::surface_program(const Material& m, bool skinned) const {
  const ShaderInfo* info = find_shader(m.shader());
  switch (info ? info->kind : ShaderKind::standard) {
    case ShaderKind::graffiti:
      return skinned ? skinned_graffiti_ : graffiti_;
    case ShaderKind::unlit:
    case ShaderKind::smoke:
      return skinned ? skinned_unlit_ : unlit_;
    case ShaderKind::standard:
      break;
  }
  return skinned ? skinned_standard_ : standard_;
}

// The program must already be in use, as glUniform writes to the current one. Meshes and particles
// both come through here, once for each program switch.
void GlRenderer::set_lighting(const Program& p, const FramePlan& plan, const ViewPlan& view,
                              bool linear_target) {
  const Mat4 view_proj = view.projection * view.view;
  glUniformMatrix4fv(p[gl::u_view_proj], 1, GL_FALSE, glm::value_ptr(view_proj));
  glUniformMatrix4fv(p[gl::u_view], 1, GL_FALSE, glm::value_ptr(view.view));
  glUniformMatrix4fv(p[gl::u_proj], 1, GL_FALSE, glm::value_ptr(view.projection));
  const SunPlan& sun = plan.sun;
  set_sun(p, sun);
  glUniform1f(p[gl::u_fog_distance], view.fog_distance);
  glUniform3fv(p[gl::u_horizon], 1, glm::value_ptr(view.horizon));
  glUniform3fv(p[gl::u_zenith], 1, glm::value_ptr(view.zenith));
  glUniform3fv(p[gl::u_eye], 1, glm::value_ptr(view.eye));
  glUniform1i(p[gl::u_gamma_out], linear_target ? 0 : 1);
  glUniform1i(p[gl::u_main_tex], kMainTextureUnit);
  glUniform1i(p[gl::u_shadow_map], kShadowUnit);
  glUniform1i(p[gl::u_bones], kBoneUnit);
  // The shader receives 0 for no shadows, 1 for hard and 2 for soft ones.
  const int mode = shadows_drawn_ ? (sun.shadows == ShadowMode::soft ? 2 : 1) : 0;
  glUniform1i(p[gl::u_shadow_mode], mode);
  Mat4 matrices[kMaxCascades];
  // One component per cascade, so kMaxCascades must not go above 4.
  Vec4 far(0), offset(0);
  for (int c = 0; c < kMaxCascades; ++c) {
    matrices[c] = sun.cascades[c].matrix;
    far[c] = sun.cascades[c].far;
    offset[c] = sun.cascades[c].texel * 1.5f;  // normal offset against self-shadowing acne
  }
  // Sends all the matrices in one call from the first one's address, which works because the array
  // is contiguous. Slots beyond cascade_count are sent too, and the count tells the shader how
  // many to use.
  glUniformMatrix4fv(p[gl::u_shadow_matrices], kMaxCascades, GL_FALSE, glm::value_ptr(matrices[0]));
  glUniform4fv(p[gl::u_cascade_far], 1, glm::value_ptr(far));
  glUniform4fv(p[gl::u_cascade_offset], 1, glm::value_ptr(offset));
  glUniform1i(p[gl::u_cascade_count], sun.cascade_count);
  glUniform3fv(p[gl::u_view_forward], 1, glm::value_ptr(sun.view_forward));
  glUniform3fv(p[gl::u_shadow_origin], 1, glm::value_ptr(sun.view_origin));
  glUniform1f(p[gl::u_shadow_distance], sun.shadow_distance);
  glUniform1f(p[gl::u_shadow_strength], sun.shadow_strength);
  // The size of one texel of the whole map, not of one cascade's tile: 1/2048 for a map of 2048.
  glUniform1f(p[gl::u_shadow_texel], 1.0f / static_cast<float>(std::max(shadow_.size, 1)));
  // Bound even when shadows are off, since the program still has the sampler. It must be done
  // again here because the bloom composite uses the same unit.
  bind_texture(kShadowUnit, shadow_.depth);
}

void GlRenderer::set_material(const Program& p, const Material& m, int mip_limit) {
  const Color c = m.color();
  // Only the colour is made linear; alpha is a coverage value and is passed on unchanged.
  const Vec3 lc = linear_color(c);
  glUniform4f(p[gl::u_color], lc.x, lc.y, lc.z, c.a);
  const Vec3 emission =
      m.has_color("_EmissionColor") ? linear_color(m.get_color("_EmissionColor")) : Vec3(0);
  glUniform3fv(p[gl::u_emission], 1, glm::value_ptr(emission));
  glUniform1f(p[gl::u_gloss], std::clamp(m.get_float("_Glossiness"), 0.0f, 1.0f));
  // _Transparency is a percentage, turned round into opacity: 30 becomes 1 - 0.3 = 0.7, and values
  // outside 0..100 are clamped. A material without it stays at 1.
  const float alpha = m.has_float("_Transparency")
                          ? 1 - std::clamp(m.get_float("_Transparency") / 100.0f, 0.0f, 1.0f)
                          : 1.0f;
  glUniform1f(p[gl::u_alpha_scale], alpha);
  glUniform1f(p[gl::u_slice], m.get_float("_SliceAmount"));
  const Vec2 scale = m.main_texture_scale(), offset = m.main_texture_offset();
  glUniform4f(p[gl::u_tex_st], scale.x, scale.y, offset.x, offset.y);
  glUniform1f(p[gl::u_tile], m.has_float("_TileSize") ? m.get_float("_TileSize") : 0.0f);
  glUniform1f(p[gl::u_facade], m.has_float("_Facade") ? m.get_float("_Facade") : 0.0f);
  glUniform1f(p[gl::u_edge_mark], m.has_float("_EdgeMark") ? m.get_float("_EdgeMark") : 0.0f);
  glUniform1f(p[gl::u_bump], m.has_float("_Bump") ? m.get_float("_Bump") : 0.0f);
  // Without a texture the white one is bound, so the sampler has something valid behind it, and
  // u_has_texture tells the shader which case it is.
  const GLuint tex =
      m.main_texture() ? textures_->get(*m.main_texture(), mip_limit) : textures_->white();
  glUniform1i(p[gl::u_has_texture], m.main_texture() ? 1 : 0);
  bind_texture(kMainTextureUnit, tex);
}

// Sends only what differs from the batch before, so runs of batches with the same program and
// material cost little more than their draw calls.
void GlRenderer::draw_batches(const FramePlan& plan, const ViewPlan& view,
                              const std::vector<DrawBatch>& batches, bool linear_target) {
  const Program* current = nullptr;
  const Material* material = nullptr;
  int receive = -1;
  for (const DrawBatch& b : batches) {
    const Program& p = surface_program(*b.material, b.mesh->skinned());
    if (&p != current) {
      p.use();
      set_lighting(p, plan, view, linear_target);
      current = &p;
      // Uniforms belong to a program, so after a switch the material and the shadow flag must be
      // sent again even if they are the same. The -1 matches neither 0 nor 1 and forces that.
      material = nullptr;
      receive = -1;
    }
    if (b.material != material) {
      set_material(p, *b.material, plan.texture_mip_limit);
      // Opaque materials leave blending alone and rely on draw_view having turned it off. A
      // transparent material whose mode says opaque is blended by alpha instead.
      if (b.material->transparent())
        set_blend(b.material->blend() == BlendMode::opaque ? BlendMode::alpha
                                                           : b.material->blend());
      material = b.material;
    }
    if (receive != (b.receive_shadows ? 1 : 0)) {
      receive = b.receive_shadows ? 1 : 0;
      glUniform1f(p[gl::u_receive], static_cast<float>(receive));
    }
    draw_instanced(b);
  }
}

void GlRenderer::draw_instanced(const DrawBatch& b) {
  const gl::GpuMesh& m = meshes_->mesh(b.mesh->id);
  // Bound before point_instances, since attribute pointers are stored in the bound vertex array.
  // They are moved to the batch's first instance because GL 3.3 has no draw call that takes a base
  // instance.
  glBindVertexArray(m.vao);
  meshes_->point_instances(b.first);
  // An index count of 0 means the whole mesh; otherwise the batch draws one part of it. The offset
  // is in bytes, so first index 300 becomes 300 * 4 = 1200.
  const GLsizei count = b.index_count ? static_cast<GLsizei>(b.index_count) : m.index_count;
  const auto* first = reinterpret_cast<const void*>(size_t{b.first_index} * sizeof(uint32_t));
  glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, first,
                          static_cast<GLsizei>(b.count));
  ++draw_calls_;
}

// Draws each batch as instances of one shared quad, so the program, lighting and vertex array are
// set once, and only the material and the place in the particle buffer change. Depth writes are
// already off here, through draw_view.
void GlRenderer::draw_particles(const FramePlan& plan, const ViewPlan& view, bool linear_target) {
  if (view.particles.empty()) return;
  particle_.use();
  set_lighting(particle_, plan, view, linear_target);
  glDisable(GL_CULL_FACE);
  const gl::GpuMesh& quad = meshes_->sprite();
  glBindVertexArray(quad.vao);
  for (const ParticleBatch& b : view.particles) {
    const Material& m = *b.material;
    const Color c = m.color();
    const Vec3 lc = linear_color(c);
    glUniform4f(particle_[gl::u_color], lc.x, lc.y, lc.z, c.a);
    glUniform1i(particle_[gl::u_has_texture], m.main_texture() ? 1 : 0);
    bind_texture(kMainTextureUnit, m.main_texture()
                                       ? textures_->get(*m.main_texture(), plan.texture_mip_limit)
                                       : textures_->white());
    set_blend(m.blend() == BlendMode::opaque ? BlendMode::alpha : m.blend());
    meshes_->point_particles(b.first);
    glDrawElementsInstanced(GL_TRIANGLES, quad.index_count, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(b.count));
    ++draw_calls_;
  }
  glEnable(GL_CULL_FACE);
}

void GlRenderer::draw_fullscreen() {
  // The core profile refuses to draw without a vertex array even when no attributes are read. The
  // vertex shader has to make the three corners by itself.
  glBindVertexArray(empty_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++draw_calls_;
}

// Fills picture_ from scene_, scaling from the view's size to the window's. A null view means no
// camera drew to the screen, and the picture is then plain black for the UI to go on.
void GlRenderer::post_process(const ViewPlan* view, Resolution window) {
  picture_.ensure(window.width, window.height, GL_RGBA8, false);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_FALSE);
  const bool bloom = view && view->bloom;
  if (bloom) {
    // A scene of 1920 x 1080 gives 960 x 540 and 480 x 270; the lower bound of 1 keeps tiny views
    // from reaching zero.
    const int hw = std::max(scene_.width / 2, 1), hh = std::max(scene_.height / 2, 1);
    const int qw = std::max(scene_.width / 4, 1), qh = std::max(scene_.height / 4, 1);
    bloom_half_.ensure(hw, hh, GL_RGBA16F, false);
    bloom_a_.ensure(qw, qh, GL_RGBA16F, false);
    bloom_b_.ensure(qw, qh, GL_RGBA16F, false);
    // Bright parts at half size (the linear fetch averages 2 x 2 pixels) ...
    glBindFramebuffer(GL_FRAMEBUFFER, bloom_half_.fbo);
    glViewport(0, 0, hw, hh);
    bright_.use();
    glUniform1i(bright_[gl::u_src], 0);
    glUniform1f(bright_[gl::u_threshold], std::max(view->bloom_threshold, 0.01f));
    bind_texture(0, scene_.color);
    draw_fullscreen();
    // ... blurred twice each way at quarter size.
    blur_.use();
    glUniform1i(blur_[gl::u_src], 0);
    glViewport(0, 0, qw, qh);
    // The passes run half to a, a to b, b to a, a to b, so none reads the texture it is writing.
    // The result ends in bloom_b_, which the composite binds; another number of passes would have
    // to keep that in step.
    const GLuint sources[4] = {bloom_half_.color, bloom_a_.color, bloom_b_.color, bloom_a_.color};
    const GLuint targets[4] = {bloom_a_.fbo, bloom_b_.fbo, bloom_a_.fbo, bloom_b_.fbo};
    for (int pass = 0; pass < 4; ++pass) {
      const bool horizontal = pass % 2 == 0;
      // The step is measured in texels of the source, which is the half-size picture in the first
      // pass only. Two texels there are 2/960, and 2/480 in the later horizontal pass.
      const float tw = pass == 0 ? 1.0f / static_cast<float>(hw) : 1.0f / static_cast<float>(qw);
      const float th = pass == 0 ? 1.0f / static_cast<float>(hh) : 1.0f / static_cast<float>(qh);
      glBindFramebuffer(GL_FRAMEBUFFER, targets[pass]);
      glUniform2f(blur_[gl::u_direction], horizontal ? tw * 2 : 0, horizontal ? 0 : th * 2);
      bind_texture(0, sources[pass]);
      draw_fullscreen();
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, picture_.fbo);
  glViewport(0, 0, window.width, window.height);
  if (!view) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  } else {
    composite_.use();
    glUniform1i(composite_[gl::u_src], 0);
    glUniform1i(composite_[gl::u_bloom], kBloomUnit);
    glUniform1i(composite_[gl::u_bloom_on], bloom ? 1 : 0);
    glUniform1f(composite_[gl::u_intensity], bloom ? view->bloom_intensity : 0.0f);
    // With bloom off the sampler still gets a valid texture, while the switch and the zero
    // intensity keep it out of the picture.
    bind_texture(kBloomUnit, bloom ? bloom_b_.color : textures_->white());
    bind_texture(0, scene_.color);
    draw_fullscreen();
  }
  glDepthMask(GL_TRUE);
}

void GlRenderer::draw_ui(World& world, Resolution window) {
  const UiDrawList* list = ui_draw_list(world);
  if (!list || list->empty()) return;
  // Rebuilt each frame in window pixels, which the u_screen uniform lets the shader map to the
  // screen.
  ui_geometry_.build(*list, font_texture_ ? &font_ : nullptr, static_cast<float>(window.width),
                     static_cast<float>(window.height));
  const auto& vertices = ui_geometry_.vertices();
  if (vertices.empty()) return;
  // There is a single UI buffer, rewritten every frame, so unlike the instance buffers it is
  // orphaned to avoid waiting for the previous frame's draw.
  stream(ui_buffer_, ui_capacity_, vertices.data(), vertices.size() * sizeof(UiVertex), true);
  glBindFramebuffer(GL_FRAMEBUFFER, picture_.fbo);
  glViewport(0, 0, window.width, window.height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // The second pair of factors keeps the picture's own alpha, so translucent UI does not make a
  // saved screenshot translucent.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  ui_.use();
  glUniform2f(ui_[gl::u_screen], static_cast<float>(window.width),
              static_cast<float>(window.height));
  glUniform1i(ui_[gl::u_main_tex], 0);
  glBindVertexArray(ui_vao_);
  const int mip_limit = std::max(quality().texture_mip_limit, 0);
  // Drawn in list order without a depth test, so later batches cover earlier ones.
  for (const UiBatch& b : ui_geometry_.batches()) {
    GLuint tex = textures_->white();
    if (b.source == UiBatch::Source::texture) {
      tex = textures_->get(*b.texture, mip_limit);
    } else if (b.source == UiBatch::Source::render_texture) {
      // The name may belong to a target no view has drawn yet; the batch then keeps the white
      // texture.
      if (const gl::Framebuffer* t = find_target(b.render_texture)) tex = t->color;
    } else if (b.source == UiBatch::Source::font) {
      tex = font_texture_;
    }
    bind_texture(0, tex);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++draw_calls_;
  }
  glDisable(GL_BLEND);
}

// Finds the target or adds it, and fits it to the view's size either way. Adding one may move the
// vector's contents, so the reference holds only until the next new name; submit is done with it
// before asking again. Entries are not removed, so a target whose view is gone keeps its last
// picture.
gl::Framebuffer& GlRenderer::named_target(const std::string& name, Resolution size) {
  for (NamedTarget& t : targets_) {
    if (t.name == name) {
      t.target.ensure(size.width, size.height, GL_RGBA8, true);
      return t.target;
    }
  }
  targets_.push_back({name, {}});
  targets_.back().target.ensure(size.width, size.height, GL_RGBA8, true);
  return targets_.back().target;
}

const gl::Framebuffer* GlRenderer::find_target(std::string_view name) const {
  for (const NamedTarget& t : targets_) {
    if (t.name == name) return &t.target;
  }
  return nullptr;
}

// Returns false and leaves the outputs alone until a frame has been submitted. Reading waits for
// the GPU to finish the picture, so it is not meant for every frame.
bool GlRenderer::read_picture(std::vector<uint8_t>& rgba, int& width, int& height) const {
  if (!has_picture_ || !picture_.fbo) return false;
  width = picture_.width;
  height = picture_.height;
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, picture_.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return true;
}

bool GlRenderer::save_screenshot(const std::string& path) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!read_picture(rgba, w, h)) {
    log_error("cannot save the screenshot " + path + ": nothing has been drawn yet");
    return false;
  }
  // PNG rows run top to bottom.
  const size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> flipped(rgba.size());
  // For a height of 3, row 0 goes to 2, row 1 stays and row 2 goes to 0.
  for (int y = 0; y < h; ++y) {
    std::copy_n(&rgba[static_cast<size_t>(y) * row], row,
                &flipped[static_cast<size_t>(h - 1 - y) * row]);
  }
  // Encoded in memory and written like every output, so that a failed write is heard of.
  std::string png;
  // Adds to the end, so the encoder may hand over its output in one piece or several.
  const auto append = [](void* out, void* data, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                           static_cast<size_t>(size));
  };
  std::string why = "the picture cannot be encoded";
  // If the encoding fails the file is not touched and `why` keeps the text above; if the write
  // fails, that call has the chance to replace it with its own reason.
  if (!stbi_write_png_to_func(append, &png, w, h, 4, flipped.data(), static_cast<int>(row)) ||
      !write_file_atomic(path, png, &why)) {
    log_error("cannot write the screenshot " + path + ": " + why);
    return false;
  }
  return true;
}

}  // namespace fr

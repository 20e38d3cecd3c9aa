// The OpenGL 3.3 core backend: shadow map, the cameras' views (into named textures or the HDR
// scene target), bloom and the scaled composite into the window-sized picture, the UI on top,
// then a copy to the window. The picture stays in an off-screen target for screenshots.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/font_atlas.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/gl_resources.h"
#include "engine/render/install.h"
#include "engine/render/render_service.h"
#include "engine/render/ui_geometry.h"

namespace fr {

class GlRenderer : public RenderService {
 public:
  GlRenderer(std::shared_ptr<RenderSurface> surface, const RendererOptions& options);
  ~GlRenderer() override;

  bool headless() const override { return false; }
  bool save_screenshot(const std::string& path) override;

  // The window-sized picture of the last frame as RGBA rows, bottom row first.
  bool read_picture(std::vector<uint8_t>& rgba, int& width, int& height) const;

 protected:
  Resolution surface_size() const override { return surface_->drawable_size(); }
  PassDrawCalls submit(World& world, FramePlan& plan) override;

 private:
  struct NamedTarget {
    std::string name;
    gl::Framebuffer target;
  };

  void upload_instances(const FramePlan& plan);
  void draw_shadows(const FramePlan& plan);
  void draw_view(const FramePlan& plan, const ViewPlan& view, bool linear_target);
  void draw_batches(const FramePlan& plan, const ViewPlan& view,
                    const std::vector<DrawBatch>& batches, bool linear_target);
  void draw_particles(const FramePlan& plan, const ViewPlan& view, bool linear_target);
  void draw_sky(const FramePlan& plan, const ViewPlan& view);
  void draw_flat(const FramePlan& plan, const ViewPlan& view, bool linear_target);
  void draw_instanced(const DrawBatch& b);
  void set_material(const gl::Program& p, const Material& m, int mip_limit);
  void set_lighting(const gl::Program& p, const FramePlan& plan, const ViewPlan& view,
                    bool linear_target);
  void post_process(const ViewPlan* view, Resolution window);
  void draw_ui(World& world, Resolution window);
  gl::Framebuffer& named_target(const std::string& name, Resolution size);
  const gl::Framebuffer* find_target(std::string_view name) const;
  void draw_fullscreen();
  const gl::Program& surface_program(const Material& m, bool skinned) const;
  void upload_bones(const FramePlan& plan);

  std::shared_ptr<RenderSurface> surface_;
  gl::Program standard_, graffiti_, unlit_, flat_, depth_, particle_, sky_, bright_, blur_,
      composite_, ui_;
  // The mesh programs again for skinned meshes.
  gl::Program skinned_standard_, skinned_graffiti_, skinned_unlit_, skinned_flat_, skinned_depth_;
  // This frame's skinning matrices, uploaded once, and the rows of texels it has room for.
  GLuint bone_texture_ = 0;
  int bone_texture_rows_ = 0;
  std::vector<Vec4> bone_upload_;
  // A frame's instances and particles go into the next of a few buffers in turn, written again
  // only after the frames since have been drawn: the upload neither waits for a frame still being
  // drawn nor has the driver find new storage each frame (orphaning one buffer every frame cost
  // Mesa fresh pages, and their faults, every time).
  struct StreamBuffer {
    GLuint id = 0;
    size_t capacity = 0;
  };
  static constexpr int kStreamBuffers = 3;
  StreamBuffer instance_buffers_[kStreamBuffers], particle_buffers_[kStreamBuffers];
  int stream_turn_ = 0;
  GLuint ui_buffer_ = 0;
  GLuint empty_vao_ = 0, ui_vao_ = 0;
  size_t ui_capacity_ = 0;
  std::unique_ptr<gl::MeshCache> meshes_;
  std::unique_ptr<gl::TextureCache> textures_;
  gl::ShadowMap shadow_;
  gl::Framebuffer scene_, bloom_half_, bloom_a_, bloom_b_, picture_;
  std::vector<NamedTarget> targets_;
  FontAtlas font_;
  GLuint font_texture_ = 0;
  UiGeometry ui_geometry_;
  int draw_calls_ = 0;
  bool has_picture_ = false;
  bool shadows_drawn_ = false;
};

}  // namespace fr

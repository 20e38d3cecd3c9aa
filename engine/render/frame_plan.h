// One frame's drawing, worked out without any graphics library: which cameras draw, what each
// sees, grouped by mesh and material into instanced batches, the shadow casters of the sun and
// the particle sprites. Both backends build it; the GL backend submits it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/mesh_library.h"
#include "engine/render/render_registry.h"
#include "platform/render.h"

namespace fr {

// Per-instance data as the GPU reads it: the model matrix's top three rows and the normal
// matrix's three columns; in flat-coloured views the columns' fourth values carry the instance's
// colour (linear red, green, blue). A skinned mesh's instance carries, in place of the model
// matrix, the first of its skinning matrices in FramePlan::bone_rows (model_rows[0].x).
struct InstanceData {
  Vec4 model_rows[3];
  Vec4 normal_cols[3];
};

struct ParticleInstance {
  Vec4 position_size;  // xyz world position, w size
  Vec4 color;          // linear colour, alpha
};

struct DrawBatch {
  const MeshData* mesh = nullptr;
  const Material* material = nullptr;  // null in the shadow pass and flat-coloured views
  uint32_t first = 0;                  // into FramePlan::instances
  uint32_t count = 0;
  bool receive_shadows = true;
  // The mesh's triangles drawn: a skinned mesh's material slot, or (count 0) all of them.
  uint32_t first_index = 0;
  uint32_t index_count = 0;
};

struct ParticleBatch {
  const Material* material = nullptr;
  uint32_t first = 0;  // into FramePlan::particle_instances
  uint32_t count = 0;
};

struct ViewPlan {
  const Camera* camera = nullptr;
  std::string target;  // empty: the screen
  Resolution size;
  Mat4 view{1}, projection{1};
  Vec3 eye{0, 0, 0};
  Color clear_color;
  bool sky = false;
  Vec3 horizon{0, 0, 0}, zenith{0, 0, 0};  // linear
  float fog_distance = 0;                  // 0: no fog
  bool bloom = false;
  float bloom_intensity = 0, bloom_threshold = 1;
  bool flat = false;  // the camera's flat colours: batches by mesh, colours per instance
  std::vector<DrawBatch> opaque;
  std::vector<DrawBatch> transparent;  // back to front
  std::vector<ParticleBatch> particles;
};

// One slice of the view's depth with its own part of the shadow map: near slices get fine
// texels, far ones coarse. The map is a 2 x 2 atlas, cascade i in tile (i % 2, i / 2).
struct ShadowCascade {
  Mat4 matrix{1};      // world to this cascade's clip space
  float far = 0;       // view depth where the slice ends
  float texel = 0;     // world size of one of its texels
  uint32_t first = 0;  // its batches in SunPlan::casters
  uint32_t count = 0;
};

inline constexpr int kMaxCascades = 4;

struct SunPlan {
  bool present = false;
  Vec3 direction{0, -1, 0};          // the way the light travels
  Vec3 color{1, 1, 1};               // linear, times intensity
  Vec3 ambient{0.2f, 0.2f, 0.2f};    // linear, from above
  Vec3 ground{0.15f, 0.14f, 0.13f};  // linear, from below
  float shadow_strength = 0;
  ShadowMode shadows = ShadowMode::off;
  int shadow_map_size = 0;  // of the whole atlas
  float shadow_distance = 0;
  Vec3 view_origin{0, 0, 0};  // the camera the cascades follow
  Vec3 view_forward{0, 0, 1};
  int cascade_count = 0;
  ShadowCascade cascades[kMaxCascades];
  std::vector<DrawBatch> casters;
};

struct FramePlan {
  std::vector<InstanceData> instances;
  // The skinned meshes' skinning matrices (bone to world, from the bind pose), three rows of
  // each, one run per figure drawn this frame in the order their first draw asked for them.
  std::vector<Vec4> bone_rows;
  std::vector<ParticleInstance> particle_instances;
  std::vector<ViewPlan> views;  // texture cameras first, the screen camera (if any) last
  size_t view_count = 0;        // views beyond this are left over from earlier frames
  SunPlan sun;
  int texture_mip_limit = 0;
  Resolution resolution;  // of the screen view

  bool has_screen_view() const { return view_count > 0 && views[view_count - 1].target.empty(); }
  // Draw calls the scene itself takes (shadows, views, particles), without the sky, effects
  // and UI.
  PassDrawCalls scene_draw_calls() const;
  int scene_instances() const;
};

// Builds the plan; keeps its buffers from frame to frame so a steady scene allocates nothing.
class FramePlanner {
 public:
  void build(World& world, RenderRegistry& registry, const QualitySettings& quality,
             Resolution screen, FramePlan& plan);

 private:
  struct Item {
    uint64_t key;
    float depth;
    uint32_t entry;
    const Material* material;
    int slot = -1;  // a skinned mesh's material slot; -1: the whole mesh
  };
  void plan_view(RenderRegistry& registry, ViewPlan& view, FramePlan& plan);
  void plan_shadows(RenderRegistry& registry, const Camera& camera, float aspect,
                    const QualitySettings& quality, FramePlan& plan);
  void plan_cascade(RenderRegistry& registry, const Camera& camera, float aspect, float near,
                    float far, ShadowCascade& cascade, FramePlan& plan);
  void plan_particles(RenderRegistry& registry, ViewPlan& view, FramePlan& plan);
  enum class Pass { surfaces, flat, shadows };
  void emit(std::vector<Item>& items, std::vector<DrawBatch>& out, RenderRegistry& registry,
            FramePlan& plan, Pass pass);
  // The entry's skinning matrices for this frame, written on first use; returns the first.
  uint32_t palette(RenderRegistry::MeshEntry& e, FramePlan& plan);
  uint64_t frame_ = 0;

  std::vector<Item> opaque_, transparent_, casters_;
  std::vector<const Camera*> texture_cameras_;
  Material default_material_{"standard"};
  Material default_smoke_{"smoke"};
};

Vec3 linear_color(Color c);  // from the sRGB colours that materials and scenes give

}  // namespace fr

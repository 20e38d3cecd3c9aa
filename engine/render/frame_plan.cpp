/*
 * Turns the scene's registry into one frame's draw lists without any graphics calls. build resets
 * the plan, takes the first light as the sun, plans the texture cameras and then the screen
 * camera, and finishes with the sun's shadow cascades. For each view and cascade, meshes are
 * culled against a frustum, turned into keyed items, sorted and passed to emit, which merges runs
 * of equal keys into instanced batches. Batches point into arrays of the plan by index, so those
 * arrays only grow once build has cleared them. A skinned figure's bone matrices are written once
 * per frame and shared by later views and cascades.
 */
#include "engine/render/frame_plan.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/world.h"

namespace fr {
namespace {

float to_linear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The six planes (a, b, c, d with a·x + b·y + c·z + d >= 0 inside) of a clip matrix.
struct Frustum {
  Vec4 planes[6];
  // glm stores columns, so m[c][r] with a fixed r reads one row. Clip space keeps -w <= x <= w,
  // and each half is one plane: x >= -w becomes r3 + r0 and x <= w becomes r3 - r0, likewise for y
  // and z. This holds for perspective and orthographic matrices alike.
  explicit Frustum(const Mat4& m) {
    const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
    // With unit normals a plane's value is a distance in world units, which sees can compare with
    // a radius.
    for (Vec4& p : planes)
      p /= glm::length(Vec3(p));
  }
  // Rejects a sphere only when it lies wholly outside one plane. A sphere just off a corner may
  // still pass, which costs a draw but loses nothing visible.
  bool sees(Vec3 c, float r) const {
    for (const Vec4& p : planes) {
      if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    }
    return true;
  }
};

// A height of zero, as a minimised window may give, counts as square instead of dividing by zero.
float aspect_of(Resolution r) {
  return r.height > 0 ? static_cast<float>(r.width) / static_cast<float>(r.height) : 1.0f;
}

void write_instance(const RenderRegistry::MeshEntry& e, InstanceData& out) {
  const Mat4& m = e.model;
  for (int r = 0; r < 3; ++r)
    out.model_rows[r] = Vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
  for (int c = 0; c < 3; ++c)
    out.normal_cols[c] = Vec4(e.normal[c], 0);
}

// Batches sort by key: material, then mesh, then the slot drawn (0: the whole mesh), then
// whether they receive shadows.
uint64_t batch_key(uint64_t material, const MeshData& mesh, int slot, bool receive) {
  // The fields stay apart while mesh.id is below 65536 and slot below 127. Material 3, mesh 5,
  // slot -1 and receiving shadows give 0x03000501. emit reads the lowest bit back, so it has to
  // remain the shadow flag.
  return (material << 24) | (static_cast<uint64_t>(mesh.id) << 8) |
         (static_cast<uint64_t>(slot + 1) << 1) | (receive ? 1u : 0u);
}

}  // namespace

// Alpha is dropped; plan_particles takes it from the Color itself.
Vec3 linear_color(Color c) {
  return {to_linear(c.r), to_linear(c.g), to_linear(c.b)};
}

PassDrawCalls FramePlan::scene_draw_calls() const {
  PassDrawCalls n;
  // The casters of all cascades lie in one list, so a mesh batch that reaches three cascades
  // counts three times.
  n.shadows = static_cast<int>(sun.casters.size());
  for (size_t i = 0; i < view_count; ++i) {
    const int calls = static_cast<int>(views[i].opaque.size() + views[i].transparent.size() +
                                       views[i].particles.size());
    (views[i].target.empty() ? n.screen_view : n.texture_views) += calls;
  }
  return n;
}

// Counts the views' mesh instances only, without shadow casters or particles; a mesh seen by two
// views counts twice.
int FramePlan::scene_instances() const {
  int n = 0;
  for (size_t i = 0; i < view_count; ++i) {
    for (const DrawBatch& b : views[i].opaque)
      n += static_cast<int>(b.count);
    for (const DrawBatch& b : views[i].transparent)
      n += static_cast<int>(b.count);
  }
  return n;
}

void FramePlanner::build(World& world, RenderRegistry& registry, const QualitySettings& quality,
                         Resolution screen, FramePlan& plan) {
  plan.instances.clear();
  plan.bone_rows.clear();
  // A new frame number outdates the palettes that entries remember, whose bases pointed into the
  // bone_rows just cleared.
  ++frame_;
  plan.particle_instances.clear();
  plan.view_count = 0;
  plan.sun.casters.clear();
  plan.sun.present = false;
  plan.sun.shadows = ShadowMode::off;
  plan.sun.cascade_count = 0;
  plan.texture_mip_limit = std::max(quality.texture_mip_limit, 0);
  plan.resolution = screen;

  for (RenderRegistry::MeshEntry& e : registry.meshes())
    RenderRegistry::refresh(e);

  // Only the first light in the registry acts as the sun. Without one, present stays false and no
  // cascades are planned.
  if (!registry.lights().empty()) {
    const Light& light = *registry.lights().front();
    plan.sun.present = true;
    plan.sun.direction = glm::normalize(light.transform().forward());
    plan.sun.color = linear_color(light.color) * std::max(light.intensity, 0.0f);
    plan.sun.ambient = linear_color(light.ambient_color);
    plan.sun.ground = linear_color(light.ground_color);
    plan.sun.shadow_strength = std::clamp(light.shadow_strength, 0.0f, 1.0f);
    ShadowMode wanted = light.shadows == LightShadows::none   ? ShadowMode::off
                        : light.shadows == LightShadows::hard ? ShadowMode::hard
                                                              : ShadowMode::soft;
    // The smaller enumerator wins, so quality can lower what the light asks for but never raise
    // it. This depends on the order in which ShadowMode is declared.
    plan.sun.shadows = std::min(wanted, quality.shadows);
    if (quality.shadow_distance <= 0) plan.sun.shadows = ShadowMode::off;
  }

  // Cameras drawing into textures, by depth, then the screen's camera.
  texture_cameras_.clear();
  const Camera* screen_camera = main_camera(world);
  if (screen_camera && !screen_camera->target_texture.empty()) screen_camera = nullptr;
  // Stands in when there is no main camera or it draws into a texture: the camera with the highest
  // depth among those drawing to the screen, the first one found if depths are equal.
  const Camera* fallback = nullptr;
  for (const Camera* c : registry.cameras()) {
    if (!c->target_texture.empty()) {
      texture_cameras_.push_back(c);
    } else if (!fallback || c->depth > fallback->depth) {
      fallback = c;
    }
  }
  if (!screen_camera) screen_camera = fallback;
  // Few cameras: an insertion sort keeps equal depths in order without std::stable_sort's
  // temporary buffer, so the frame allocates nothing.
  for (size_t i = 1; i < texture_cameras_.size(); ++i) {
    for (size_t j = i; j > 0 && texture_cameras_[j - 1]->depth > texture_cameras_[j]->depth; --j) {
      std::swap(texture_cameras_[j - 1], texture_cameras_[j]);
    }
  }

  // Takes the next slot of plan.views, reusing one from an earlier frame when there is one, so
  // every field has to be set again here. The reference is good only until the next call, because
  // emplace_back may move the views.
  auto next_view = [&](const Camera& c, Resolution size) -> ViewPlan& {
    if (plan.view_count == plan.views.size()) plan.views.emplace_back();
    ViewPlan& v = plan.views[plan.view_count++];
    v.camera = &c;
    v.target = c.target_texture;
    v.size = size;
    v.view = c.view_matrix();
    v.projection = c.projection_matrix(aspect_of(size));
    v.eye = c.transform().position();
    v.clear_color = c.clear_color;
    // Only a perspective camera drawing to the screen gets a sky, and fog follows it: without a
    // sky the fog distance is 0.
    v.sky = c.sky && c.target_texture.empty() && !c.orthographic;
    v.horizon = linear_color(c.clear_color);
    v.zenith = linear_color(c.sky_color);
    v.fog_distance = v.sky ? std::max(c.fog_distance, 0.0f) : 0.0f;
    v.flat = c.flat_colors;
    v.bloom = false;
    if (const Bloom* b = c.get_component<Bloom>(); b && b->enabled() && quality.bloom) {
      v.bloom = true;
      v.bloom_intensity = b->intensity;
      v.bloom_threshold = b->threshold;
    }
    v.opaque.clear();
    v.transparent.clear();
    v.particles.clear();
    return v;
  };

  for (const Camera* c : texture_cameras_) {
    // The cast drops fractions and the clamp keeps each side usable, so 0.5 becomes 1 and 5000
    // becomes 4096.
    const Resolution size{std::clamp(static_cast<int>(c->target_texture_size.x), 1, 4096),
                          std::clamp(static_cast<int>(c->target_texture_size.y), 1, 4096)};
    ViewPlan& v = next_view(*c, size);
    v.bloom = false;  // effects belong to the screen
    plan_view(registry, v, plan);
  }
  if (screen_camera) {
    ViewPlan& v = next_view(*screen_camera, screen);
    plan_view(registry, v, plan);
  }

  // All views share one set of cascades, fitted to the screen camera or, without one, to the
  // texture camera planned last. With no camera at all the shadows are switched off.
  const Camera* shadow_camera =
      screen_camera ? screen_camera
                    : (texture_cameras_.empty() ? nullptr : texture_cameras_.back());
  if (plan.sun.present && plan.sun.shadows != ShadowMode::off && shadow_camera) {
    plan_shadows(registry, *shadow_camera,
                 shadow_camera == screen_camera ? aspect_of(screen) : 1.0f, quality, plan);
  } else {
    plan.sun.shadows = ShadowMode::off;
  }
}

void FramePlanner::plan_view(RenderRegistry& registry, ViewPlan& view, FramePlan& plan) {
  const Frustum frustum(view.projection * view.view);
  const Vec3 forward = view.camera->transform().forward();
  const LayerMask mask = view.camera->culling_mask;
  opaque_.clear();
  transparent_.clear();
  auto& meshes = registry.meshes();
  for (uint32_t i = 0; i < meshes.size(); ++i) {
    const RenderRegistry::MeshEntry& e = meshes[i];
    if (!e.mesh || !mask.contains(e.renderer->object().layer())) continue;
    if (!frustum.sees(e.center, e.radius)) continue;
    if (view.flat) {
      // One instance per renderer in its first opaque material's colour, batched by mesh.
      const Material* shown = e.renderer->shared_materials().empty() ? &default_material_ : nullptr;
      for (const Material* m : e.renderer->shared_materials()) {
        if (!m) m = &default_material_;
        if (m->invisible() || m->transparent()) continue;
        shown = m;
        break;
      }
      // Material 0 in the key lets renderers of one mesh share a batch whatever their colour,
      // since emit stores the colour per instance.
      if (shown) opaque_.push_back({batch_key(0, *e.mesh, -1, false), 0, i, shown});
      continue;
    }
    // Depth is measured along the camera's forward axis from the eye to the centre of the bounds,
    // not as a straight-line distance.
    const float depth = glm::dot(e.center - view.eye, forward);
    const bool receive = e.renderer->receive_shadows;
    const std::vector<Material*>& materials = e.renderer->shared_materials();
    if (e.mesh->skinned()) {
      // Each slot of the figure with its own material (the first, for slots beyond the list).
      for (int slot = 0; slot < static_cast<int>(e.mesh->slots.size()); ++slot) {
        const Material* m = materials.empty() ? nullptr
                            : static_cast<size_t>(slot) < materials.size()
                                ? materials[static_cast<size_t>(slot)]
                                : materials.front();
        if (!m) m = &default_material_;
        if (m->invisible()) continue;
        (m->transparent() ? transparent_ : opaque_)
            .push_back({batch_key(m->id(), *e.mesh, slot, receive), depth, i, m, slot});
      }
      continue;
    }
    // Each material of an unskinned mesh draws the whole mesh again, so two materials make two
    // items.
    for (const Material* m : materials) {
      if (!m) m = &default_material_;
      if (m->invisible()) continue;
      (m->transparent() ? transparent_ : opaque_)
          .push_back({batch_key(m->id(), *e.mesh, -1, receive), depth, i, m});
    }
    if (materials.empty()) {
      const Material* m = &default_material_;
      opaque_.push_back({batch_key(m->id(), *e.mesh, -1, receive), depth, i, m});
    }
  }
  // std::sort may swap equal keys, which does no harm here because they end up in the same batch.
  std::sort(opaque_.begin(), opaque_.end(),
            [](const Item& a, const Item& b) { return a.key < b.key; });
  // Far to near; equal depths keep their registry order.
  std::sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.entry < b.entry;
  });
  emit(opaque_, view.opaque, registry, plan, view.flat ? Pass::flat : Pass::surfaces);
  emit(transparent_, view.transparent, registry, plan, Pass::surfaces);
  if (!view.flat) plan_particles(registry, view, plan);
}

// Turns sorted items into batches: runs of the same key share one instanced draw.
void FramePlanner::emit(std::vector<Item>& items, std::vector<DrawBatch>& out,
                        RenderRegistry& registry, FramePlan& plan, Pass pass) {
  auto& meshes = registry.meshes();
  for (size_t i = 0; i < items.size();) {
    size_t j = i;
    const uint32_t first = static_cast<uint32_t>(plan.instances.size());
    // Only neighbours merge. The opaque list is sorted by key, so each key gives one batch; the
    // transparent list is sorted by depth, so keys A, A, B, A give three batches and the
    // far-to-near order survives.
    while (j < items.size() && items[j].key == items[i].key) {
      RenderRegistry::MeshEntry& entry = meshes[items[j].entry];
      plan.instances.emplace_back();
      if (entry.mesh->skinned()) {
        const uint32_t base = palette(entry, plan);
        plan.instances.back() = InstanceData{};
        plan.instances.back().model_rows[0].x = static_cast<float>(base);
      } else {
        write_instance(entry, plan.instances.back());
      }
      InstanceData& d = plan.instances.back();
      if (pass == Pass::flat) {
        const Vec3 c = linear_color(items[j].material->color());
        d.normal_cols[0].w = c.x;
        d.normal_cols[1].w = c.y;
        d.normal_cols[2].w = c.z;
      }
      ++j;
    }
    const RenderRegistry::MeshEntry& e = meshes[items[i].entry];
    DrawBatch b;
    b.mesh = e.mesh;
    b.material = pass == Pass::surfaces ? items[i].material : nullptr;
    b.first = first;
    b.count = static_cast<uint32_t>(j - i);
    // Flat views and the shadow pass build their keys with this bit clear, so their batches never
    // receive shadows.
    b.receive_shadows = (items[i].key & 1u) != 0;
    if (items[i].slot >= 0) {
      const MeshSlot& slot = e.mesh->slots[static_cast<size_t>(items[i].slot)];
      b.first_index = slot.first_index;
      b.index_count = slot.index_count;
    }
    out.push_back(b);
    i = j;
  }
}

// A figure may be asked for once per slot, view and cascade; the first request of a frame writes
// its matrices and later ones return the same base.
uint32_t FramePlanner::palette(RenderRegistry::MeshEntry& e, FramePlan& plan) {
  if (e.palette_frame == frame_) return e.palette_base;
  RenderRegistry::find_bones(e);
  const MeshData& mesh = *e.mesh;
  e.palette_frame = frame_;
  // The base counts matrices, not rows: after one figure of 20 bones bone_rows holds 60 rows, and
  // the next figure starts at 20.
  e.palette_base = static_cast<uint32_t>(plan.bone_rows.size() / 3);
  // A vertex at p in the mesh follows bone b as bone_world(b) * T(-scale * bind(b)) * S(scale):
  // the figure's own object carries the figure's scale, the bones none of their own.
  const Transform& own = e.renderer->transform();
  // Only x is read, so the figure's scale is taken as uniform. With scale 2 and a bone bound at
  // height 1, a vertex at height 1.5 goes to 3, then to 1 above the bone, before the bone's world
  // matrix places it.
  const float scale = own.local_scale().x;
  for (size_t b = 0; b < mesh.bones.size(); ++b) {
    const GameObject* bone = b < e.bones.size() ? e.bones[b].get() : nullptr;
    Mat4 m = e.model;  // a missing bone leaves its part at rest
    if (bone) {
      m = glm::scale(
          glm::translate(bone->transform().local_to_world(), -scale * mesh.bind_positions[b]),
          Vec3(scale));
    }
    for (int r = 0; r < 3; ++r)
      plan.bone_rows.emplace_back(m[0][r], m[1][r], m[2][r], m[3][r]);
  }
  return e.palette_base;
}

void FramePlanner::plan_shadows(RenderRegistry& registry, const Camera& camera, float aspect,
                                const QualitySettings& quality, FramePlan& plan) {
  SunPlan& sun = plan.sun;
  sun.shadow_map_size = shadow_map_size(quality.shadow_resolution);
  // The logarithmic split divides by near, so near must stay above zero.
  const float near = std::max(camera.near_clip_plane, 0.01f);
  const float far = std::clamp(quality.shadow_distance, near + 0.1f, camera.far_clip_plane);
  sun.shadow_distance = far;
  sun.view_origin = camera.transform().position();
  sun.view_forward = camera.transform().forward();
  sun.cascade_count = kMaxCascades;
  // Split between even and logarithmic steps: the first slice ends around 11 m of 200.
  constexpr float kLogShare = 0.8f;
  // Each slice starts where the last one ended, leaving no gap. With near 0.3 and far 200 the
  // splits fall at about 11.3, 26.2, 61.5 and 200.
  float slice_near = near;
  for (int i = 0; i < kMaxCascades; ++i) {
    const float f = static_cast<float>(i + 1) / kMaxCascades;
    const float split = i + 1 == kMaxCascades ? far
                                              : kLogShare * near * std::pow(far / near, f) +
                                                    (1 - kLogShare) * (near + (far - near) * f);
    plan_cascade(registry, camera, aspect, slice_near, split, sun.cascades[i], plan);
    slice_near = split;
  }
}

void FramePlanner::plan_cascade(RenderRegistry& registry, const Camera& camera, float aspect,
                                float near, float far, ShadowCascade& cascade, FramePlan& plan) {
  SunPlan& sun = plan.sun;
  // Four cascades share the map as 2 x 2 tiles, so each gets half its width.
  const int tile = sun.shadow_map_size / 2;
  // A sphere around this slice of the view.
  const Mat4 projection = camera.projection_matrix(aspect, near, far);
  const Mat4 inverse_clip = glm::inverse(projection * camera.view_matrix());
  Vec3 corners[8];
  Vec3 center(0);
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the corner of the clip cube: 5 gives (1, -1, 1). Dividing by w undoes
    // the perspective.
    Vec4 p = inverse_clip * Vec4((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1, 1);
    corners[i] = Vec3(p) / p.w;
    center += corners[i];
  }
  center /= 8.0f;
  // The farthest corner sets the radius. Rounding up then works in quarter units: 12.1 becomes
  // 12.25.
  float radius = 0;
  for (const Vec3& c : corners)
    radius = std::max(radius, glm::length(c - center));
  // A size that only changes in steps keeps the shadow edges from crawling as the camera turns.
  radius = std::ceil(radius * 4) / 4;

  constexpr float kBehind = 100;  // casters this far towards the sun still throw shadows in
  const Vec3 dir = sun.direction;
  // lookAt needs an up vector that is not parallel to the view, so a nearly vertical sun uses z.
  const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  // The eye stands kBehind in front of the sphere on the sun's side, so the depth range of 2 *
  // radius + kBehind ends exactly at the sphere's far side.
  const Mat4 light_view = glm::lookAt(center - dir * (radius + kBehind), center, up);
  Mat4 light_projection = glm::ortho(-radius, radius, -radius, radius, 0.0f, 2 * radius + kBehind);
  // Snap to whole texels so that the shadows do not shimmer as the camera moves.
  const float half_size = static_cast<float>(tile) * 0.5f;
  Vec4 origin = light_projection * light_view * Vec4(0, 0, 0, 1);
  origin *= half_size;
  const Vec2 offset = (glm::round(Vec2(origin)) - Vec2(origin)) / half_size;
  light_projection[3][0] += offset.x;
  light_projection[3][1] += offset.y;
  cascade.matrix = light_projection * light_view;
  cascade.far = far;
  cascade.texel = 2 * radius / static_cast<float>(tile);

  const Frustum box(cascade.matrix);
  casters_.clear();
  auto& meshes = registry.meshes();
  for (uint32_t i = 0; i < meshes.size(); ++i) {
    const RenderRegistry::MeshEntry& e = meshes[i];
    if (!e.mesh || !e.renderer->cast_shadows) continue;
    // A transparent or invisible material casts nothing, while a missing one still does.
    const Material* m = e.renderer->shared_material();
    if (m && (m->transparent() || m->invisible())) continue;
    if (!box.sees(e.center, e.radius)) continue;
    casters_.push_back({batch_key(0, *e.mesh, -1, false), 0, i, nullptr});
  }
  std::sort(casters_.begin(), casters_.end(),
            [](const Item& a, const Item& b) { return a.key < b.key; });
  // Cascades append to one shared list, so the range is the list's size before and after emit.
  cascade.first = static_cast<uint32_t>(sun.casters.size());
  emit(casters_, sun.casters, registry, plan, Pass::shadows);
  cascade.count = static_cast<uint32_t>(sun.casters.size()) - cascade.first;
}

void FramePlanner::plan_particles(RenderRegistry& registry, ViewPlan& view, FramePlan& plan) {
  const LayerMask mask = view.camera->culling_mask;
  for (const ParticleSystem* ps : registry.particles()) {
    // Systems are not tested against the frustum; only empty ones and those on masked layers are
    // skipped.
    if (ps->particle_count() == 0 || !mask.contains(ps->object().layer())) continue;
    const Material* m = ps->material ? ps->material : &default_smoke_;
    // Every view appends its own copy of the sprites, one per particle, so the batch's count
    // matches what the loop adds.
    const uint32_t first = static_cast<uint32_t>(plan.particle_instances.size());
    const ParticleSystem::Particle* p = ps->particles();
    for (int i = 0; i < ps->particle_count(); ++i) {
      const Color c = ps->particle_color(p[i]);
      const Vec3 lc = linear_color(c);
      plan.particle_instances.push_back(
          {Vec4(p[i].position, ps->particle_size(p[i])), Vec4(lc, c.a)});
    }
    view.particles.push_back({m, first, static_cast<uint32_t>(ps->particle_count())});
  }
}

// Settings 0 to 3 give 512, 1024, 2048 and 4096 texels; others are clamped to that range.
int shadow_map_size(int shadow_resolution) {
  return 512 << std::clamp(shadow_resolution, 0, 3);
}

}  // namespace fr

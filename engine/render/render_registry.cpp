/*
 * Keeps the mesh entries and their cached data. Entries join and leave through add and remove,
 * with each renderer holding its own place in the list. refresh and find_bones fill an entry in
 * later, and mesh_changed clears what depended on the old mesh.
 */
#include "engine/render/render_registry.h"

#include <cmath>

#include "engine/render/render_service.h"
#include "platform/world.h"

namespace fr {

void RenderRegistry::add(MeshRenderer& r) {
  if (r.registry_index_ >= 0) return;
  r.registry_index_ = static_cast<int>(meshes_.size());
  MeshEntry e{};
  e.renderer = &r;
  e.mesh = find_mesh(r.mesh());
  meshes_.push_back(e);
}

void RenderRegistry::remove(MeshRenderer& r) {
  if (r.registry_index_ < 0) return;
  const size_t i = static_cast<size_t>(r.registry_index_);
  // The last entry fills the gap, so order is not kept. Resetting r's index must come last: when r
  // is itself the last entry, the line after this one writes its index again.
  meshes_[i] = meshes_.back();
  meshes_[i].renderer->registry_index_ = static_cast<int>(i);
  meshes_.pop_back();
  r.registry_index_ = -1;
}

void RenderRegistry::mesh_changed(MeshRenderer& r) {
  if (r.registry_index_ < 0) return;
  MeshEntry& e = meshes_[static_cast<size_t>(r.registry_index_)];
  e.mesh = find_mesh(r.mesh());
  // The placement is cached by stamp, so without this a renderer that stands still would keep the
  // old mesh's centre and radius.
  e.stamp = 0;
  e.bones.clear();
  e.bones_found = false;
}

void RenderRegistry::refresh(MeshEntry& e) {
  const Transform& t = e.renderer->transform();
  const uint64_t stamp = t.change_stamp();
  if (stamp == e.stamp || !e.mesh) return;
  e.stamp = stamp;
  e.model = t.local_to_world();
  e.normal = glm::transpose(glm::inverse(glm::mat3(e.model)));
  e.center = Vec3(e.model * Vec4(e.mesh->bounds_center, 1));
  if (e.mesh->skinned()) {
    // The bones reach past the rest pose's box (arms overhead, a figure lying down): a sphere
    // as far round its middle as the figure is tall.
    const float scale = glm::length(Vec3(e.model[1]));
    e.radius = 2 * e.mesh->bounds_extents.y * scale;
    return;
  }
  // Radius of the transformed bounding box: the extents along each scaled axis.
  const Vec3 ex = e.mesh->bounds_extents;
  // The summed absolute parts give the half sizes of the upright box around the turned one. A unit
  // box turned 45 degrees about Y gives 0.707, 0.5 and 0.707, so a radius of about 1.12.
  const Vec3 ax = Vec3(e.model[0]) * ex.x, ay = Vec3(e.model[1]) * ex.y,
             az = Vec3(e.model[2]) * ex.z;
  const Vec3 half(std::abs(ax.x) + std::abs(ay.x) + std::abs(az.x),
                  std::abs(ax.y) + std::abs(ay.y) + std::abs(az.y),
                  std::abs(ax.z) + std::abs(ay.z) + std::abs(az.z));
  e.radius = glm::length(half);
}

void RenderRegistry::find_bones(MeshEntry& e) {
  if (e.bones_found || !e.mesh) return;
  // Set even if some names are missing, so the search is not repeated each time. A missing bone
  // still takes a null place, which keeps the list in step with the mesh's bone indices.
  e.bones_found = true;
  Transform& own = e.renderer->transform();
  Transform& figure = own.parent() ? *own.parent() : own;
  e.bones.clear();
  for (const std::string& name : e.mesh->bones) {
    Transform* bone = figure.find_below(name);
    e.bones.emplace_back(bone ? &bone->object() : nullptr);
  }
}

RenderRegistry* render_registry(World& world) {
  if (!world.has_renderer()) return nullptr;
  auto* service = dynamic_cast<RenderService*>(&world.renderer());
  return service ? &service->registry() : nullptr;
}

}  // namespace fr

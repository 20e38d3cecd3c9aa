/*
 * Ties an object's transform to a library mesh and a list of material slots. The slot getters
 * first fold a single scene material into the list, so both ways of writing a scene end up the
 * same. The shared getters hand out the materials as they are, while material() and materials()
 * replace them with private copies. World bounds come from the mesh's local box, and the registry
 * hears of enabling, disabling and mesh changes.
 */
#include <cmath>

#include "engine/render/mesh_library.h"
#include "engine/render/render_registry.h"
#include "platform/render.h"

namespace fr {

void MeshRenderer::declare(Fields<MeshRenderer>& f) {
  f.field("mesh", &MeshRenderer::mesh_)
      .field("material", &MeshRenderer::material_)
      .field("materials", &MeshRenderer::materials_)
      .field("castShadows", &MeshRenderer::cast_shadows)
      .field("receiveShadows", &MeshRenderer::receive_shadows);
}

std::string MeshRenderer::validate() const {
  if (!find_mesh(mesh_)) {
    std::string known;
    for (const MeshData& m : mesh_library())
      known += (known.empty() ? "" : ", ") + std::string(m.name);
    return "unknown mesh \"" + mesh_ + "\" (one of: " + known + ")";
  }
  // This can only be seen before merge_slots(), which drops the single material when the list
  // already has entries.
  if (material_ && !materials_.empty()) return "give either material or materials, not both";
  return {};
}

void MeshRenderer::set_mesh(std::string mesh) {
  mesh_ = std::move(mesh);
  if (RenderRegistry* r = render_registry(world())) r->mesh_changed(*this);
}

// The scene may name one "material" or a list of "materials"; inside, the list is the truth.
void MeshRenderer::merge_slots() const {
  if (material_) {
    if (materials_.empty()) materials_.push_back(material_);
    material_ = nullptr;
  }
}

Material* MeshRenderer::shared_material() const {
  merge_slots();
  return materials_.empty() ? nullptr : materials_.front();
}

// Replaces slot 0 and leaves the other slots alone; an empty list gains its first slot.
void MeshRenderer::set_shared_material(Material* material) {
  merge_slots();
  if (materials_.empty()) {
    materials_.push_back(material);
  } else {
    materials_.front() = material;
  }
}

const std::vector<Material*>& MeshRenderer::shared_materials() const {
  merge_slots();
  return materials_;
}

void MeshRenderer::set_shared_materials(std::vector<Material*> materials) {
  material_ = nullptr;
  materials_ = std::move(materials);
}

// A material already in own_ is returned as it is, so repeated calls copy once. A shared material
// sitting in two slots gets two separate copies. The slot must exist; a null entry stays null.
Material* MeshRenderer::own_copy(size_t slot) {
  Material* current = materials_[slot];
  if (!current) return nullptr;
  for (const auto& own : own_) {
    if (own.get() == current) return current;
  }
  own_.push_back(std::make_unique<Material>(*current));
  Material* copy = own_.back().get();
  copy->set_name(current->name() + " (Instance)");
  materials_[slot] = copy;
  return copy;
}

Material* MeshRenderer::material() {
  merge_slots();
  return materials_.empty() ? nullptr : own_copy(0);
}

const std::vector<Material*>& MeshRenderer::materials() {
  merge_slots();
  for (size_t i = 0; i < materials_.size(); ++i)
    own_copy(i);
  return materials_;
}

Vec3 MeshRenderer::bounds_center() const {
  const MeshData* m = find_mesh(mesh_);
  if (!m) return transform().position();
  return transform().transform_point(m->bounds_center);
}

// The half size of the axis-aligned box around the transformed local box: each world axis sums the
// absolute share of the three local ones. A unit box turned 45 degrees about Y reaches 0.354 +
// 0.354 = 0.707 along X. An unknown mesh has no size.
Vec3 MeshRenderer::bounds_extents() const {
  const MeshData* m = find_mesh(mesh_);
  if (!m) return {0, 0, 0};
  const Mat4& w = transform().local_to_world();
  const Vec3 ex = m->bounds_extents;
  const Vec3 ax = Vec3(w[0]) * ex.x, ay = Vec3(w[1]) * ex.y, az = Vec3(w[2]) * ex.z;
  return {std::abs(ax.x) + std::abs(ay.x) + std::abs(az.x),
          std::abs(ax.y) + std::abs(ay.y) + std::abs(az.y),
          std::abs(ax.z) + std::abs(ay.z) + std::abs(az.z)};
}

void MeshRenderer::on_enable() {
  // The scene's single "material" joins the slot list now rather than at the first planned
  // frame, so the renderer's state reads the same whether or not frames are planned (headless).
  merge_slots();
  if (RenderRegistry* r = render_registry(world())) r->add(*this);
}

void MeshRenderer::on_disable() {
  if (RenderRegistry* r = render_registry(world())) r->remove(*this);
}

}  // namespace fr

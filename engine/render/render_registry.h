// The drawing components that are active and enabled, kept by the renderer so that a frame never
// has to search the scene for them. Components add and remove themselves as they are enabled and
// disabled; each remembers its place for a constant-time removal.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/mesh_library.h"
#include "platform/render.h"

namespace fr {

class RenderRegistry {
 public:
  struct MeshEntry {
    MeshRenderer* renderer;
    const MeshData* mesh;  // null for an unknown mesh name
    // Cached world placement, refreshed when the transform's change stamp moves on.
    uint64_t stamp = 0;
    Mat4 model{1};
    glm::mat3 normal{1};
    Vec3 center{0, 0, 0};
    float radius = 0;
    // A skinned mesh's bones, in the mesh's order, found by name on its first frame below the
    // renderer's parent (the figure whose child it is); a missing one holds its part at rest.
    std::vector<Ref<GameObject>> bones;
    bool bones_found = false;
    // Where this frame's skinning matrices of the entry start in FramePlan::bone_rows (in
    // bones), and the frame they were written in.
    uint64_t palette_frame = 0;
    uint32_t palette_base = 0;
  };

  void add(Camera& c) { add_to(cameras_, c); }
  void remove(Camera& c) { remove_from(cameras_, c); }
  void add(Light& l) { add_to(lights_, l); }
  void remove(Light& l) { remove_from(lights_, l); }
  void add(ParticleSystem& p) { add_to(particles_, p); }
  void remove(ParticleSystem& p) { remove_from(particles_, p); }
  void add(MeshRenderer& r);
  void remove(MeshRenderer& r);
  void mesh_changed(MeshRenderer& r);

  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<ParticleSystem*>& particles() const { return particles_; }
  std::vector<MeshEntry>& meshes() { return meshes_; }

  // Brings the entry's cached placement up to date.
  static void refresh(MeshEntry& e);
  // Finds a skinned entry's bones (once).
  static void find_bones(MeshEntry& e);

 private:
  template <class T>
  void add_to(std::vector<T*>& list, T& c) {
    if (c.registry_index_ >= 0) return;
    c.registry_index_ = static_cast<int>(list.size());
    list.push_back(&c);
  }
  template <class T>
  void remove_from(std::vector<T*>& list, T& c) {
    if (c.registry_index_ < 0) return;
    const size_t i = static_cast<size_t>(c.registry_index_);
    list[i] = list.back();
    list[i]->registry_index_ = static_cast<int>(i);
    list.pop_back();
    c.registry_index_ = -1;
  }

  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<ParticleSystem*> particles_;
  std::vector<MeshEntry> meshes_;
};

// The registry of the world's renderer, or null when the world has none of ours.
RenderRegistry* render_registry(World& world);

}  // namespace fr

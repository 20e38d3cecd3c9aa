/*
 * Collects the mesh renderers of the objects in objs when Space goes down, then reduces their
 * shared materials to a list without repeats.
 */
#include "game/tools/clear_duplicate_materials.h"

#include <algorithm>

#include "platform/world.h"

namespace game {

void ClearDuplicateMaterials::declare(fr::Fields<ClearDuplicateMaterials>& f) {
  f.field("objs", &ClearDuplicateMaterials::objs)
      .state("meshRenderers", &ClearDuplicateMaterials::meshRenderers)
      .state("allMaterials", &ClearDuplicateMaterials::allMaterials);
}

void ClearDuplicateMaterials::update() {
  if (world().input().key_down("Space")) clearDuplicates(objs);
}

void ClearDuplicateMaterials::clearDuplicates(const std::vector<fr::Ref<fr::GameObject>>& objects) {
  meshRenderers.clear();
  for (const fr::Ref<fr::GameObject>& o : objects) {
    if (!o) continue;
    // Looks at the object itself and not its children; objects without a mesh renderer are left
    // out.
    if (fr::MeshRenderer* r = o->get_component<fr::MeshRenderer>()) meshRenderers.emplace_back(r);
  }
  for (const fr::Ref<fr::MeshRenderer>& r : meshRenderers) {
    for (fr::Material* m : r->shared_materials())
      allMaterials.push_back(m);
  }
  std::vector<fr::Material*> distinct;
  // Keeps the first occurrence and its order: A, B, A becomes A, B. Empty slots count as one null
  // entry.
  for (fr::Material* m : allMaterials) {
    if (std::find(distinct.begin(), distinct.end(), m) == distinct.end()) distinct.push_back(m);
  }
  allMaterials = std::move(distinct);
}

}  // namespace game

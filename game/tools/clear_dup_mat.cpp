/*
 * Builds three lists in steps that feed one another: start inventories the mesh renderers under
 * main, Space expands that inventory into one entry per material slot, and E compares those
 * entries by main texture and collects the matches. E works on what Space has gathered, so pressed
 * first it finds nothing.
 */
#include "game/tools/clear_dup_mat.h"

#include <algorithm>

#include "platform/world.h"

namespace game {

void ClearDupMat::objectInfo::fields(fr::Fields<objectInfo>& f) {
  f.state("mrender", &objectInfo::mrender)
      .state("mmaterial", &objectInfo::mmaterial)
      .state("mtexture", &objectInfo::mtexture);
}

void ClearDupMat::dupObjectInfo::fields(fr::Fields<dupObjectInfo>& f) {
  f.state("dupMrender", &dupObjectInfo::dupMrender)
      .state("indexOfObjInfo", &dupObjectInfo::indexOfObjInfo)
      .state("indexOfMaterial", &dupObjectInfo::indexOfMaterial);
}

void ClearDupMat::declare(fr::Fields<ClearDupMat>& f) {
  f.state("MInfo", &ClearDupMat::MInfo)
      .state("DupMInfo", &ClearDupMat::DupMInfo)
      .state("DupMInfoMatch", &ClearDupMat::DupMInfoMatch)
      .field("main", &ClearDupMat::main);
}

void ClearDupMat::start() {
  if (!main) return;
  std::vector<fr::MeshRenderer*> renderers;
  main->get_components_in_children<fr::MeshRenderer>(renderers);
  for (fr::MeshRenderer* r : renderers)
    AddMinfo(*r);
}

void ClearDupMat::AddMinfo(fr::MeshRenderer& renderer) {
  objectInfo info;
  info.mrender = &renderer;
  // The shared slots: asking for the renderer's own copies would make them, and so change the
  // scene (shared-material effects and batching) merely by listing it.
  info.mmaterial = renderer.shared_materials();
  // An empty slot still gets a null texture, so mtexture[i] stays in step with mmaterial[i].
  for (fr::Material* m : info.mmaterial)
    info.mtexture.push_back(m ? m->main_texture() : nullptr);
  MInfo.push_back(std::move(info));
}

void ClearDupMat::update() {
  const fr::Input& input = world().input();
  if (input.key_down("Space")) {
    for (size_t e = 0; e < MInfo.size(); ++e) {
      if (!MInfo[e].mrender) continue;
      // Read from the renderer now, not from the copy made at start, so a material swapped since
      // then is seen.
      const std::vector<fr::Material*>& slots = MInfo[e].mrender->shared_materials();
      for (fr::Material* m : slots) {
        const auto first = std::find(slots.begin(), slots.end(), m);
        // The index is that of the first slot holding the same material: slots A, B, A give 0, 1,
        // 0.
        DupMInfo.push_back(
            dupObjectInfo{m, static_cast<int>(e), static_cast<int>(first - slots.begin())});
      }
    }
  }
  if (input.key_down("E")) {
    const size_t n = DupMInfo.size();
    for (size_t a = 0; a < n; ++a) {
      for (size_t b = 0; b < n; ++b) {
        // Ordered pairs are compared, so an entry is added once per partner: three slots sharing a
        // texture add six entries.
        if (a == b) continue;
        const fr::Material* ma = DupMInfo[a].dupMrender;
        const fr::Material* mb = DupMInfo[b].dupMrender;
        const fr::Texture* ta = ma ? ma->main_texture() : nullptr;
        const fr::Texture* tb = mb ? mb->main_texture() : nullptr;
        if (ta == tb) DupMInfoMatch.push_back(DupMInfo[a]);
      }
    }
  }
}

}  // namespace game

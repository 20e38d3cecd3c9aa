// A level-preparation inventory: the distinct shared materials of a set of objects' mesh
// renderers, gathered again whenever Space goes down.
#pragma once

#include <vector>

#include "platform/fields.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace game {

class ClearDuplicateMaterials : public fr::Behaviour {
 public:
  static void declare(fr::Fields<ClearDuplicateMaterials>& f);

  void update() override;

  void clearDuplicates(const std::vector<fr::Ref<fr::GameObject>>& objects);

  std::vector<fr::Ref<fr::GameObject>> objs;
  std::vector<fr::Ref<fr::MeshRenderer>> meshRenderers;
  std::vector<fr::Material*> allMaterials;
};

}  // namespace game

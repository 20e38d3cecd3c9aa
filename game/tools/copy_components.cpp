/*
 * Records references to the components beside this one on its object, starting afresh on each
 * Cache call.
 */
#include "game/tools/copy_components.h"

namespace game {

void CopyComponents::declare(fr::Fields<CopyComponents>& f) {
  f.state("components", &CopyComponents::components);
}

void CopyComponents::Cache() {
  components.clear();
  for (const auto& c : object().components()) {
    if (c.get() != this) components.emplace_back(c.get());
  }
}

}  // namespace game

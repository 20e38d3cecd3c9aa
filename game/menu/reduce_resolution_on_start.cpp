#include "game/menu/reduce_resolution_on_start.h"

#include <cstdint>

#include "platform/render.h"
#include "platform/world.h"

namespace game {

void ReduceResolutionOnStart::declare(fr::Fields<ReduceResolutionOnStart>& f) {
  f.state("resH", &ReduceResolutionOnStart::resH)
      .state("resW", &ReduceResolutionOnStart::resW)
      .field("Resolution", &ReduceResolutionOnStart::Resolution);
}

std::string ReduceResolutionOnStart::validate() const {
  if (Resolution < 1 || Resolution > 100) return "Resolution must lie in 1..100 per cent";
  return {};
}

void ReduceResolutionOnStart::start() {
  fr::Renderer& renderer = world().renderer();
  const fr::Resolution current = renderer.resolution();
  resH = current.height;
  resW = current.width;
  renderer.set_resolution(static_cast<int>(static_cast<int64_t>(resW) * Resolution / 100),
                          static_cast<int>(static_cast<int64_t>(Resolution) * resH / 100), true);
}

}  // namespace game

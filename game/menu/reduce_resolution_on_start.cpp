#include "game/menu/reduce_resolution_on_start.h"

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
  // A share of the share in force, so the cut keeps following the window's shape.
  renderer.set_render_scale(renderer.render_scale() * static_cast<float>(Resolution) / 100);
}

}  // namespace game

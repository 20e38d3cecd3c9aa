/*
 * Prepares a world for drawing. install_renderer registers the component types, installs the asset
 * loaders, builds the chosen backend and gives it to the world as a service, then points the
 * world's renderer at it. Adopting the components already in the scene comes last, once that
 * renderer is in place.
 */
#include "engine/render/install.h"

#include <memory>
#include <stdexcept>

#include "engine/render/gl/gl_renderer.h"
#include "engine/render/null_renderer.h"
#include "engine/render/view_watch.h"

namespace fr {

void register_render_types() {
  // The static's initialiser runs on the first call alone, which is what makes repeated calls
  // harmless.
  static const bool once = [] {
    register_type<Camera>("Camera");
    register_type<Bloom>("Bloom");
    register_type<Light>("Light");
    register_type<MeshRenderer>("MeshRenderer");
    register_type<ParticleSystem>("ParticleSystem");
    register_view_watch();
    return true;
  }();
  (void)once;
}

Renderer& install_renderer(World& world, const RendererOptions& options) {
  register_render_types();
  install_render_assets(world);
  std::unique_ptr<RenderService> service;
  if (options.backend == RenderBackend::gl) {
    if (!options.surface) throw std::runtime_error("the GL renderer needs a window to draw into");
    service = std::make_unique<GlRenderer>(options.surface, options);
  } else {
    service = std::make_unique<NullRenderer>(world.input());
  }
  // Taken before the move below, which leaves the unique_ptr empty.
  RenderService& r = *service;
  world.add_service(std::move(service));
  world.set_renderer(&r);
  r.adopt_existing(world);
  return r;
}

bool save_screenshot(World& world, const std::string& path) {
  if (!world.has_renderer()) return false;
  return world.renderer().save_screenshot(path);
}

}  // namespace fr

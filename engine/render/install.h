// Setting up drawing in a world: the component types, the material and texture assets and the
// renderer service with its backend (OpenGL in a window, or the null backend that draws nothing).
#pragma once

#include <memory>
#include <string>

#include "platform/render.h"
#include "platform/world.h"

namespace fr {

enum class RenderBackend { null, gl };

// Where the GL backend's picture goes: the window, whose OpenGL 3.3 core context is current.
class RenderSurface {
 public:
  virtual ~RenderSurface() = default;
  virtual Resolution drawable_size() const = 0;  // pixels of the window's picture
};

struct RendererOptions {
  RenderBackend backend = RenderBackend::null;  // null: the input's screen is the pretend one
  std::shared_ptr<RenderSurface> surface;       // required by the GL backend; kept alive by it
  std::string font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
};

// Registers "Camera", "Bloom", "Light", "MeshRenderer" and "ParticleSystem" (idempotent).
void register_render_types();

// The "material" (assets/materials/*.json) and "texture" (PNG or JPEG) asset loaders.
void install_render_assets(World& world);

// Adds the renderer service and makes it world.renderer(); installs the asset loaders too. The
// UI service, when there is one, must be installed before, so its draw list is ready when the
// renderer draws. Throws std::runtime_error when the GL backend cannot start (no context, a
// shader that does not compile).
Renderer& install_renderer(World& world, const RendererOptions& options);

// Writes the last frame drawn to a PNG file; false (with a logged error) without a GL picture.
bool save_screenshot(World& world, const std::string& path);

}  // namespace fr

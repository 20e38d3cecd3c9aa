/*
 * Gives the headless backend its surface size, taken from the input's screen, and turns down
 * screenshots with a logged error.
 */
#include "engine/render/null_renderer.h"

#include "platform/log.h"

namespace fr {

Resolution NullRenderer::surface_size() const {
  const Vec2 screen = input_.screen_size();
  return {static_cast<int>(screen.x), static_cast<int>(screen.y)};
}

bool NullRenderer::save_screenshot(const std::string& path) {
  log_error("cannot save the screenshot " + path + ": a headless run draws no picture");
  return false;
}

}  // namespace fr

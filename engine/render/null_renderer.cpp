/*
 * Refuses a screenshot by logging the path and returning false.
 */
#include "engine/render/null_renderer.h"

#include "platform/log.h"

namespace fr {

bool NullRenderer::save_screenshot(const std::string& path) {
  log_error("cannot save the screenshot " + path + ": a headless run draws no picture");
  return false;
}

}  // namespace fr

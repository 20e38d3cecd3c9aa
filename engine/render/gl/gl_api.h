// The OpenGL entry points: OpenGL 3.3 core through libepoxy on the desktop, OpenGL ES 3.0 (WebGL 2)
// from Emscripten in browsers.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace fr::gl {

// Why the current context cannot run the renderer; empty when it can.
inline std::string context_problem() {
#ifdef __EMSCRIPTEN__
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version && std::string(version).starts_with("OpenGL ES 3")) return {};
  return std::string("WebGL 2 is not available (version ") + (version ? version : "none") + ")";
#else
  if (epoxy_is_desktop_gl() != 0 && epoxy_gl_version() >= 33) return {};
  return "OpenGL 3.3 core is not available (version " + std::to_string(epoxy_gl_version()) + ")";
#endif
}

}  // namespace fr::gl

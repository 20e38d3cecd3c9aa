/*
 * Serves the trace watch provider "view", whose one value is "size": view_reader checks the name
 * once and returns a closure that works out the size anew at each read.
 */
#include "engine/render/view_watch.h"

#include <stdexcept>
#include <string>

#include "engine/trace/watch.h"
#include "platform/render.h"
#include "platform/world.h"

namespace fr {
namespace {

using nlohmann::json;

WatchReader view_reader(GameObject& object, std::string_view rest) {
  if (rest != "size") throw std::runtime_error("no view value \"" + std::string(rest) + "\"");
  World& world = object.world();
  // Held as a Ref and not a raw pointer, since the reader is called later, when the object may be
  // gone; the value is then null.
  Ref<GameObject> watched(&object);
  return [&world, watched]() -> json {
    const GameObject* o = watched.get();
    const Camera* camera = o ? o->get_component<Camera>() : nullptr;
    if (!camera) return json();
    if (!camera->target_texture.empty()) {
      return json::array({camera->target_texture_size.x, camera->target_texture_size.y});
    }
    const Resolution r = world.renderer().resolution();
    return json::array({r.width, r.height});
  };
}

}  // namespace

void register_view_watch() {
  register_watch_provider("view", view_reader);
}

}  // namespace fr

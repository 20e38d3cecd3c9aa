/*
 * Backs the trace watches of a body's velocity by parsing the text once, when the watch is made,
 * and returning a closure that reads the live value.
 */
#include "engine/physics/rigidbody_watch.h"

#include <stdexcept>
#include <string>

#include "engine/trace/watch.h"
#include "platform/physics.h"

namespace fr {
namespace {

using nlohmann::json;

WatchReader rigidbody_reader(GameObject& object, std::string_view rest) {
  Rigidbody* found = object.get_component<Rigidbody>();
  if (!found) throw std::runtime_error("has no Rigidbody");
  int axis = -1;
  // The ten characters of "velocity.y" end in 'y', giving axis 1; plain "velocity" keeps -1, the
  // whole vector.
  if (rest.size() == 10 && rest.starts_with("velocity.") && rest[9] >= 'x' && rest[9] <= 'z') {
    axis = rest[9] - 'x';
  } else if (rest != "velocity") {
    throw std::runtime_error("no rigidbody value \"" + std::string(rest) + "\"");
  }
  Ref<Rigidbody> body(found);
  return [body, axis]() -> json {
    const Rigidbody* b = body.get();
    // A reference that no longer yields a body reads as null, not an error.
    if (!b) return json();
    const Vec3 v = b->velocity();
    if (axis < 0) return json::array({v.x, v.y, v.z});
    return json(axis == 0 ? v.x : axis == 1 ? v.y : v.z);
  };
}

}  // namespace

void register_rigidbody_watch() {
  register_watch_provider("rigidbody", rigidbody_reader);
}

}  // namespace fr

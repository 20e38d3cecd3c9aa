// Root motion through the character mover, so that an animated character collides, slides and
// steps like one moved by code.
#include "engine/animation/animator_runtime.h"
#include "platform/physics.h"

namespace fr::anim {

bool move_through_mover(GameObject& object, Vec3 displacement) {
  CharacterController* mover = object.get_component<CharacterController>();
  if (!mover || !mover->enabled()) return false;
  mover->move(displacement);
  return true;
}

}  // namespace fr::anim

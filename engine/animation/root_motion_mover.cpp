#include "engine/animation/animator_runtime.h"

namespace fr::anim {

bool move_through_mover(GameObject&, Vec3) {
  return false;
}

}  // namespace fr::anim

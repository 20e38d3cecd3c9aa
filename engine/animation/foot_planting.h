// The foot planting pass of a figure, run right after its animator posed it (see FootPlanting in
// platform/animation.h).
#pragma once

#include "engine/animation/animator_runtime.h"
#include "platform/animation.h"

namespace fr::anim {

// Bends the legs of the figure the animator just posed; the bones it moves are posed anew by the
// animator's next update.
void plant_feet(FootPlanting& planting, AnimatorRuntime& posed, float dt);

}  // namespace fr::anim

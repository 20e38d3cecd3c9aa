// The reach of a perspective camera's near plane, from its centre to its corners. The camera's
// clip protection probes with spheres of that radius, so no corner of the picture ever cuts into
// a wall, whichever way the camera turns.
#pragma once

#include "platform/render.h"
#include "platform/world.h"

namespace game {

// From the centre of the near plane to its corners, for a picture of the given width / height.
float NearPlaneHalfDiagonal(const fr::Camera& cam, float aspect);

// Width / height of the picture the screen's camera draws.
float ScreenAspect(fr::World& world);

}  // namespace game

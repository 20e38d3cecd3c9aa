// Setting up time trials in a world: the asset loader of route files.
#pragma once

#include "platform/world.h"

namespace fr {

// Registers the "trial" asset kind: route files such as "trials/rooftops.json" below the asset
// root (see platform/trials.h).
void install_trials(World& world);

}  // namespace fr

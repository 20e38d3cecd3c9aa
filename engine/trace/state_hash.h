// A hash of the whole state of a world: every object's path, placement and declared fields.
// Two runs of the same scene with the same seed and input must give the same hash.
#pragma once

#include <cstdint>

#include "platform/world.h"

namespace fr {

uint64_t state_hash(World& world);

}  // namespace fr

// Runs freerun with parsed options: builds the world, loads the scene, plays the frames.
#pragma once

#include "app/options.h"

namespace fr {

// The process exit code: 0, or 1 after printing the error to stderr.
int run(const Options& options);

}  // namespace fr

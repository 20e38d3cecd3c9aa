// Runs freerun with parsed options: builds the world, loads the scene, plays the frames.
#pragma once

#include <string>

#include "app/options.h"

namespace fr {

// The process exit code: 0, or 1 after printing the error to stderr.
int run(const Options& options);

// Prints the JSON Schema of scene and template files to stdout; the process exit code.
int print_schema();

// Prints "freerun: MESSAGE" to stderr and returns the exit code; in a web page the page is told
// that the run ended with it (the page shows the error).
int fail_run(int code, const std::string& message);

}  // namespace fr

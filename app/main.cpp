#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<fr::Options> options = fr::parse_options(args, error);
  if (!options) {
    std::fprintf(stderr, "freerun: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(fr::usage(), stdout);
    return 0;
  }
  return fr::run(*options);
}

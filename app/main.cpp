/*
 * Parses the command line and passes the options to fr::run, unless a bad line, --help or
 * --schema, tried in that order, ends it first.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  std::optional<fr::Options> options = fr::parse_options(args, error);
  if (!options) return fr::fail_run(2, error);
  if (options->help) {
    std::fputs(fr::usage(), stdout);
    return 0;
  }
  if (options->schema) return fr::print_schema();
  return fr::run(*options);
}

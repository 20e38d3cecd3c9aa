#include "app/sample_blinker.h"

namespace fr {

void Blinker::start() { start_routine(Blink()); }

Routine Blinker::Blink() {
  while (true) {
    co_await wait_seconds(interval);
    lit = !lit;
    ++switches;
  }
}

void register_sample_types() { register_type<Blinker>("Blinker"); }

}  // namespace fr

#include "app/sample_blinker.h"

#include <limits>

#include "platform/world.h"

namespace fr {

void Blinker::start() {
  if (!settingsKey.empty()) switches = world().settings().get(settingsKey);
  start_routine(Blink());
}

Routine Blinker::Blink() {
  while (true) {
    co_await wait_seconds(interval);
    lit = !lit;
    // A count carried over from stored settings may already be at the top: it stays there.
    if (switches < std::numeric_limits<int>::max()) ++switches;
    if (!settingsKey.empty()) world().settings().set(settingsKey, switches);
  }
}

void register_sample_types() {
  register_type<Blinker>("Blinker");
}

}  // namespace fr

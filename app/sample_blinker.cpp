/*
 * Flips a flag at a fixed interval from a routine and counts the switches, storing the count under
 * a settings key if one is set.
 */
#include "app/sample_blinker.h"

#include "platform/world.h"

namespace fr {

void Blinker::start() {
  if (!settingsKey.empty()) switches = world().settings().get(settingsKey);
  start_routine(Blink());
}

Routine Blinker::Blink() {
  while (true) {
    // The wait comes first, so lit keeps its starting value for one whole interval.
    co_await wait_seconds(interval);
    lit = !lit;
    ++switches;
    if (!settingsKey.empty()) world().settings().set(settingsKey, switches);
  }
}

void register_sample_types() { register_type<Blinker>("Blinker"); }

}  // namespace fr

// How the runner's feet meet the ground in each gait, start, stop, turn and landing (see
// tests/support/foot_measure.h): slide per contact, sinking, swing height. Played at 120 frames a
// second. The counters are centimetres; the time is that
// of playing the case once.
#include <benchmark/benchmark.h>

#include "tests/support/foot_measure.h"

namespace {

void measure(benchmark::State& state, const fr::feet::FootCase& c) {
  state.SetLabel(c.name);
  fr::feet::FootFigures f;
  for (auto _ : state) {
    fr::feet::FootRun run(1.0f / 120, c.ledge);
    f = run.play(c.script, c.seconds, c.seconds - c.measure);
  }
  state.counters["worst_slide_cm"] = f.worst_slide * 100;
  state.counters["mean_slide_cm"] = f.mean_slide * 100;
  state.counters["contacts"] = f.contacts;
  state.counters["sink_cm"] = f.deepest * 100;
  state.counters["swing_cm"] = f.highest_swing * 100;
}
void BM_Feet(benchmark::State& state) {
  measure(state, fr::feet::foot_cases()[static_cast<size_t>(state.range(0))]);
}
BENCHMARK(BM_Feet)
    ->DenseRange(0, static_cast<int>(fr::feet::foot_cases().size()) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Landing(benchmark::State& state) {
  measure(state, fr::feet::landing_cases()[static_cast<size_t>(state.range(0))]);
}
BENCHMARK(BM_Landing)
    ->DenseRange(0, static_cast<int>(fr::feet::landing_cases().size()) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The cost of one frame of the core loop: 1,000 objects with an empty every-frame behaviour and
// 1,000 routines that wait one frame, and the heap allocations of that steady state.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/runtime/runtime.h"

namespace {

class Empty : public fr::Behaviour {
 public:
  void update() override {}
};

class Ticker : public fr::Behaviour {
 public:
  int ticks = 0;
  void start() override { start_routine(Tick()); }
  fr::Routine Tick() {
    while (true) {
      co_await fr::next_frame();
      ++ticks;
    }
  }
};

void BM_FrameLoop(benchmark::State& state) {
  fr::RuntimeOptions o;
  o.data_dir = "-";
  auto world = fr::make_world(o);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    fr::GameObject& g = world->create_object("o");
    g.add_component<Empty>();
    g.add_component<Ticker>();
  }
  for (int i = 0; i < 10; ++i)
    world->step(1.0f / 60.0f);  // starts, list growth
  long long before = fr::bench::allocations();
  for (auto _ : state)
    world->step(1.0f / 60.0f);
  state.counters["allocs_per_frame"] = static_cast<double>(fr::bench::allocations() - before) /
                                       static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

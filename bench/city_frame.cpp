// One headless frame of the default level, the city: every behaviour, physics step, animation
// and the null renderer, with the player walking forward. Also counts heap allocations per
// frame.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "engine/runtime/runtime.h"
#include "game/game_types.h"

namespace {

void BM_CityFrame(benchmark::State& state) {
  fr::register_game_types();
  fr::RuntimeOptions o;
  o.data_dir = "-";
  auto world = fr::make_world(o);
  world->scene_loader(*world, "city");
  world->input().set_virtual_axis("Vertical", 0.5f);
  for (int i = 0; i < 120; ++i) world->step(1.0f / 60.0f);  // past the start-up glide
  long long before = fr::bench::allocations();
  for (auto _ : state) world->step(1.0f / 60.0f);
  state.counters["allocs_per_frame"] = static_cast<double>(fr::bench::allocations() - before) /
                                       static_cast<double>(state.iterations());
  state.counters["objects"] = static_cast<double>(world->object_count());
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The cost of each character: one headless frame of the city with N extra idle characters
// standing on open ground (copies of the player template, or of the guard template where the
// city has guards). The stick is pushed half forward, so the player and every copy of it walk
// (the copies read the same input), or left alone, so that everybody stands. Reports the frame,
// the cost per extra character and where the frame's time goes, step by step.
// The label is a hash of the whole state after the warm-up frames: a speed-up must not change it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/runtime/runtime.h"
#include "engine/trace/state_hash.h"
#include "game/game_types.h"
#include "platform/physics.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Open ground: grid points where a ray from high above meets the ground itself (nothing built
// there), at least spacing apart.
std::vector<fr::Vec3> open_spots(fr::World& w, size_t count, float spacing) {
  std::vector<fr::Vec3> spots;
  for (float z = -55; z <= 55 && spots.size() < count; z += spacing) {
    for (float x = -55; x <= 55 && spots.size() < count; x += spacing) {
      fr::RaycastHit hit;
      if (w.physics().raycast(fr::Vec3(x, 60, z), fr::Vec3(0, -1, 0), hit, 100) &&
          hit.point.y < 0.02f && std::abs(x) + std::abs(z) > 8) {
        spots.push_back(fr::Vec3(x, 0.05f, z));
      }
    }
  }
  return spots;
}

// The count spots, of the first `among` open ones, nearest to the middle of those: a smaller
// crowd as densely packed as the larger one and in its surroundings, so that the two compare.
std::vector<fr::Vec3> middle_spots(fr::World& w, size_t count, size_t among, float spacing) {
  std::vector<fr::Vec3> spots = open_spots(w, among, spacing);
  fr::Vec3 middle(0, 0, 0);
  for (const fr::Vec3& p : spots)
    middle += p / static_cast<float>(spots.size());
  const auto away = [&](const fr::Vec3& p) {
    return (p.x - middle.x) * (p.x - middle.x) + (p.z - middle.z) * (p.z - middle.z);
  };
  std::stable_sort(spots.begin(), spots.end(),
                   [&](const fr::Vec3& a, const fr::Vec3& b) { return away(a) < away(b); });
  spots.resize(std::min(count, spots.size()));
  return spots;
}

struct City {
  std::unique_ptr<fr::World> world;
  size_t placed = 0;
  uint64_t hash = 0;  // of the whole state after the warm-up: the same before and after a speed-up

  // among > 0: the extra characters stand in the middle of where that many would.
  City(const std::string& character, size_t extra, bool walking, size_t among = 0) {
    fr::register_game_types();
    fr::RuntimeOptions o;
    o.data_dir = "-";
    world = fr::make_world(o);
    world->scene_loader(*world, "city");
    world->step(kDt);
    const auto* t = static_cast<const fr::Template*>(world->asset("template", character));
    const std::vector<fr::Vec3> spots =
        among > 0 ? middle_spots(*world, extra, among, 1.5f) : open_spots(*world, extra, 1.5f);
    for (const fr::Vec3& p : spots) {
      world->instantiate(*t, p, fr::Quat(1, 0, 0, 0));
      ++placed;
    }
    if (walking) world->input().set_virtual_axis("Vertical", 0.5f);
    for (int i = 0; i < 120; ++i)
      world->step(kDt);  // past the start-up glide and landings
    hash = fr::state_hash(*world);
    world->profile_frames = true;
  }
};

void run(benchmark::State& state, const std::string& character, bool walking = true,
         size_t among = 0) {
  const size_t extra = static_cast<size_t>(state.range(0));
  City city(character, extra, walking, among);
  fr::World& w = *city.world;
  char label[32];
  std::snprintf(label, sizeof label, "state %016llx", static_cast<unsigned long long>(city.hash));
  state.SetLabel(label);
  fr::FrameProfile sum;
  long long before = fr::bench::allocations();
  for (auto _ : state) {
    w.step(kDt);
    sum += w.frame_profile();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = static_cast<double>(fr::bench::allocations() - before) / n;
  state.counters["characters"] = static_cast<double>(city.placed);
  state.counters["frame_us"] = sum.total() / n;
  state.counters["physics_us"] = sum.physics / n;
  state.counters["update_us"] = sum.update / n;
  state.counters["animation_us"] = sum.animation / n;
  state.counters["late_us"] = sum.late / n;
  state.counters["draw_us"] = sum.draw / n;
  state.counters["other_us"] = (sum.input + sum.starts + sum.routines + sum.end) / n;
  if (city.placed > 0) {
    // Per extra character, against the same city with none (measured in this run too).
    static std::map<std::string, double> empty_frames_us;
    double& empty_frame_us = empty_frames_us[character + (walking ? " walking" : "")];
    if (empty_frame_us == 0) {
      City empty(character, 0, walking);
      for (int i = 0; i < 200; ++i)
        empty.world->step(kDt);
      double total = 0;
      for (int i = 0; i < 400; ++i) {
        empty.world->step(kDt);
        total += empty.world->frame_profile().total();
      }
      empty_frame_us = total / 400;
    }
    state.counters["us_per_character"] =
        (sum.total() / n - empty_frame_us) / static_cast<double>(city.placed);
  }
}

void BM_CrowdOfPlayers(benchmark::State& state) {
  run(state, "templates/player.json");
}
BENCHMARK(BM_CrowdOfPlayers)->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Nobody touches the stick: the player and the copies stand where they landed.
void BM_CrowdOfIdlePlayers(benchmark::State& state) {
  run(state, "templates/player.json", false);
}
BENCHMARK(BM_CrowdOfIdlePlayers)
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// The same, every crowd in the middle of the 1,000's spots: the 10 and the 100 stand among the
// buildings and as close together as the 1,000 do, so the cost per character compares across
// the sizes (the crowds above begin in the open rows at the city's edge).
void BM_CrowdOfIdlePlayersAmidThousand(benchmark::State& state) {
  run(state, "templates/player.json", false, 1000);
}
BENCHMARK(BM_CrowdOfIdlePlayersAmidThousand)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

void BM_CrowdOfPlayersAmidThousand(benchmark::State& state) {
  run(state, "templates/player.json", true, 1000);
}
BENCHMARK(BM_CrowdOfPlayersAmidThousand)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

// Guards, once the city has them.
void BM_CrowdOfGuards(benchmark::State& state) {
  if (!std::filesystem::exists(fr::default_asset_root() + "/templates/guard.json")) {
    state.SkipWithError("no guard template yet");
    return;
  }
  run(state, "templates/guard.json");
}
BENCHMARK(BM_CrowdOfGuards)->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The realistic workload: the city tour (assets/tours/city.json) played headless at its recorded
// frame times, every move, the guards, the drone and the sounds live. Prints the engine's time per
// frame over the whole tour by step (mean and 99th percentile), the heap allocations of steady
// frames (those after the first second), and the slowest frames by tour time with what the runner
// was doing, and the frames that allocate. Usage: bench_tour [repeats] (each frame's time is its
// fastest repeat's).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/input/scripted_input.h"
#include "engine/runtime/runtime.h"
#include "engine/trace/watch.h"
#include "game/game_types.h"

namespace {

constexpr const char* kTour = FREERUN_SOURCE_DIR "/assets/tours/city.json";
constexpr size_t kSteadyFrom = 60;  // the first second loads, warms and starts everything

struct Frame {
  fr::FrameProfile profile;
  long long allocations = 0;
  double time = 0;
  std::string doing;
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

std::vector<Frame> play_tour() {
  const nlohmann::json doc = fr::ScriptedInput::read(kTour);
  const fr::RecordedRun run = fr::RecordedRun::parse(doc, kTour);
  fr::RuntimeOptions o;
  o.headless = true;
  o.data_dir = "-";
  o.seed = run.seed.value_or(1);
  auto world = fr::make_world(o);
  fr::World& w = *world;
  w.app().skip_intro = run.skip_intro.value_or(true);
  w.add_service(
      std::make_unique<fr::ScriptPlayer>(fr::ScriptedInput::parse(doc, w.input(), kTour)));
  w.scene_loader(w, "city");
  w.set_scene_name("city");
  w.profile_frames = true;
  const fr::WatchReader base = fr::resolve_watch(w, "Player:animator.0.current");
  const fr::WatchReader action = fr::resolve_watch(w, "Player:animator.1.current");
  std::vector<Frame> frames;
  frames.reserve(run.frame_times.size());
  for (float dt : run.frame_times) {
    const long long before = fr::bench::allocations();
    w.step(dt);
    Frame f{w.frame_profile(), fr::bench::allocations() - before, w.time().time, {}};
    frames.push_back(std::move(f));
    // Read after the count: naming what happened allocates.
    frames.back().doing = base().dump() + " / " + action().dump();
  }
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  fr::register_game_types();
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::vector<std::vector<Frame>> runs;
  for (int r = 0; r < repeats; ++r)
    runs.push_back(play_tour());
  // Every repeat plays the same frames: each frame's fastest repeat leaves out what the machine
  // did besides (another program's turn on the core), not what the frame does.
  std::vector<Frame> frames = runs[0];
  for (const auto& r : runs) {
    for (size_t i = 0; i < frames.size(); ++i) {
      if (r[i].profile.total() < frames[i].profile.total()) frames[i].profile = r[i].profile;
    }
  }

  struct Step {
    const char* name;
    double fr::FrameProfile::*field;
  };
  const Step steps[] = {{"input", &fr::FrameProfile::input},
                        {"starts", &fr::FrameProfile::starts},
                        {"physics", &fr::FrameProfile::physics},
                        {"update", &fr::FrameProfile::update},
                        {"routines", &fr::FrameProfile::routines},
                        {"animation", &fr::FrameProfile::animation},
                        {"late", &fr::FrameProfile::late},
                        {"draw", &fr::FrameProfile::draw},
                        {"end", &fr::FrameProfile::end}};
  const size_t n = frames.size() - kSteadyFrom;
  std::printf(
      "tour: %zu frames (%.1f s of play), each frame's fastest of %d runs; frames after "
      "the first %zu\n",
      frames.size(), frames.back().time, repeats, kSteadyFrom);
  std::printf("%-10s %9s %9s\n", "step", "mean us", "p99 us");
  std::vector<double> totals;
  for (size_t i = kSteadyFrom; i < frames.size(); ++i)
    totals.push_back(frames[i].profile.total());
  for (const Step& s : steps) {
    std::vector<double> v;
    double sum = 0;
    for (size_t i = kSteadyFrom; i < frames.size(); ++i) {
      v.push_back(frames[i].profile.*s.field);
      sum += v.back();
    }
    std::printf("%-10s %9.1f %9.1f\n", s.name, sum / static_cast<double>(n), percentile(v, 0.99));
  }
  double sum = 0;
  for (double t : totals)
    sum += t;
  std::printf("%-10s %9.1f %9.1f\n", "frame", sum / static_cast<double>(n),
              percentile(totals, 0.99));

  long long allocs = 0;
  size_t allocating = 0;
  for (size_t i = kSteadyFrom; i < frames.size(); ++i) {
    allocs += frames[i].allocations;
    if (frames[i].allocations > 0) ++allocating;
  }
  std::printf("allocations in steady frames: %lld in %zu of %zu frames\n", allocs, allocating, n);

  std::vector<size_t> order;
  for (size_t i = kSteadyFrom; i < frames.size(); ++i)
    order.push_back(i);
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return frames[a].profile.total() > frames[b].profile.total();
  });
  std::vector<size_t> allocators;
  for (size_t i = kSteadyFrom; i < frames.size(); ++i)
    if (frames[i].allocations > 0) allocators.push_back(i);
  std::sort(allocators.begin(), allocators.end(),
            [&](size_t a, size_t b) { return frames[a].allocations > frames[b].allocations; });
  std::printf("most allocating frames:\n");
  for (size_t k = 0; k < std::min<size_t>(6, allocators.size()); ++k) {
    const Frame& f = frames[allocators[k]];
    std::printf("  frame %5zu at %6.2f s: %lld allocations; %s\n", allocators[k] + 1, f.time,
                f.allocations, f.doing.c_str());
  }
  std::printf("slowest frames:\n");
  for (size_t k = 0; k < std::min<size_t>(8, order.size()); ++k) {
    const Frame& f = frames[order[k]];
    std::printf(
        "  frame %5zu at %6.2f s: %7.1f us (physics %.1f, update %.1f, animation %.1f, "
        "routines %.1f), %lld allocations; %s\n",
        order[k] + 1, f.time, f.profile.total(), f.profile.physics, f.profile.update,
        f.profile.animation, f.profile.routines, f.allocations, f.doing.c_str());
  }
  return 0;
}

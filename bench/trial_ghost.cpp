// The ghost of a time trial: per frame, the recorded pose looked up and interpolated, held on the
// ghost's animator and posed on its figure at the animation update (all the ghost costs a frame).
// Reports time per frame and heap allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/alloc_counter.h"
#include "engine/animation/animation_system.h"
#include "engine/runtime/runtime.h"
#include "game/game_types.h"
#include "game/trials/trial_ghost.h"
#include "platform/animation.h"
#include "platform/world.h"

namespace {

struct GhostScene {
  std::unique_ptr<fr::World> world;
  fr::anim::AnimationSystem* system = nullptr;
  game::TrialGhost* ghost = nullptr;
  double t = 0;

  GhostScene() {
    fr::RuntimeOptions options;
    options.data_dir = "-";
    fr::register_game_types();  // the player's controller names the game's hooks
    world = fr::make_world(options);
    system = fr::anim::system_of(*world);
    fr::AnimatorController& c = world->animation().controller("anim/player.json");
    auto figure = [&](const char* name) -> fr::Animator& {
      fr::GameObject& o = world->create_object(name);
      world->begin_loading();
      o.add_component<fr::Mannequin>();
      fr::Animator& a = o.add_component<fr::Animator>();
      a.set_controller(&c);
      world->activate_new_objects();
      return a;
    };
    // A minute and a half of a runner that jogs, sprints and cross-fades into actions.
    fr::Animator& runner = figure("runner");
    runner.set_apply_root_motion(true);
    runner.set_float("moveY", 1);
    game::GhostRecorder recorder;
    recorder.Begin(runner, 20);
    world->time().delta_time = 1.0f / 60;
    for (int frame = 0; frame < 90 * 60; ++frame) {
      if (frame % 120 == 0) runner.set_bool("sprint", frame % 240 == 0);
      if (frame % 300 == 0) runner.cross_fade("Grafitti", 0.1f);
      system->animation_update(*world);
      recorder.Record(runner, runner.transform(), frame / 60.0);
    }
    runner.object().set_active(false);

    fr::Animator& figureAnimator = figure("ghost");
    ghost = &figureAnimator.object().add_component<game::TrialGhost>();
    ghost->figure.reset(&figureAnimator);
    ghost->Play(recorder.Track());
  }

  void frame() {
    t += 1.0 / 60;
    if (t > 90) t = 0;
    ghost->ShowAt(t);
    system->animation_update(*world);
  }
};

void BM_GhostFrame(benchmark::State& state) {
  GhostScene scene;
  for (int i = 0; i < 120; ++i)
    scene.frame();
  fr::Transform* arm = scene.ghost->object().get_component<fr::Mannequin>()->bone("RightUpperArm");
  if (!scene.ghost->showing || !arm) {
    state.SkipWithError("the ghost does not show");
    return;
  }
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    const long long before = fr::bench::allocations();
    scene.frame();
    allocations += fr::bench::allocations() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_GhostFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

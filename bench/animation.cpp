// The animation update of player characters: every layer of the player's controller busy, the
// mannequin posed, root motion on. Reports time per character and heap allocations per update
// (a counting global operator new).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/animation/animation_system.h"
#include "engine/runtime/runtime.h"
#include "game/game_types.h"
#include "platform/animation.h"
#include "platform/world.h"

namespace {

struct Crowd {
  std::unique_ptr<fr::World> world;
  std::vector<fr::Animator*> animators;
  fr::anim::AnimationSystem* system = nullptr;
  long long updates = 0;

  explicit Crowd(int count) {
    fr::RuntimeOptions options;
    options.data_dir = "-";
    fr::register_game_types();  // the player's controller names the game's hooks
    world = fr::make_world(options);
    system = fr::anim::system_of(*world);
    fr::AnimatorController& c = world->animation().controller("anim/player.json");
    for (int i = 0; i < count; ++i) {
      fr::GameObject& o = world->create_object("player");
      world->begin_loading();
      o.add_component<fr::Mannequin>();
      fr::Animator& a = o.add_component<fr::Animator>();
      a.set_controller(&c);
      a.set_apply_root_motion(true);
      world->activate_new_objects();
      a.set_float("moveY", 1);
      a.set_float("velX", 0.3f);
      a.set_bool("grounded", false);
      a.play("Fall_InPlace");
      a.play("Drone_Control");
      a.play("Grafitti");
      animators.push_back(&a);
    }
    world->time().delta_time = 1.0f / 60;
    for (int i = 0; i < 120; ++i)
      update();  // past the first binds and transitions
  }

  // One animation update; the parameters change the way locomotion would change them.
  void update() {
    ++updates;
    if (updates % 60 == 0) {
      bool sprint = (updates / 60) % 2 == 1;
      for (fr::Animator* a : animators)
        a->set_bool("sprint", sprint);
    }
    if (updates % 300 == 0) {
      for (fr::Animator* a : animators)
        a->cross_fade("Grafitti", 0.1f);
    }
    system->animation_update(*world);
  }
};

void BM_PlayerAnimationUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Crowd crowd(count);
  // The figure must really be posed, or the figures below measure nothing.
  fr::Transform* arm =
      crowd.animators[0]->object().get_component<fr::Mannequin>()->bone("RightUpperArm");
  if (!arm || fr::angle(arm->local_rotation(), fr::kIdentity) < 45) {
    state.SkipWithError("the mannequin is not posed");
    return;
  }
  long long allocations = 0;
  long long updates = 0;
  for (auto _ : state) {
    long long before = fr::bench::allocations();
    crowd.update();
    allocations += fr::bench::allocations() - before;
    ++updates;
  }
  state.SetItemsProcessed(state.iterations() * count);  // characters per second
  state.counters["allocs_per_update"] =
      static_cast<double>(allocations) / static_cast<double>(updates);
}
BENCHMARK(BM_PlayerAnimationUpdate)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

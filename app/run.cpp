#include "app/run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/monkey.h"
#include "app/sample_blinker.h"
#include "engine/input/scripted_input.h"
#include "engine/render/install.h"
#include "engine/runtime/runtime.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/trace/trace_writer.h"
#include "game/game_types.h"
#include "platform/files.h"

namespace fr {
namespace {

// The game opens here when no scene is named.
constexpr const char* kDefaultScene = "menu";

// A recording replays the run it came from: its seed, its mobile and skip-intro settings and its
// frame times, unless the command line asks for others, which is an error rather than a
// different run.
void apply_recorded_run(const RecordedRun& run, const std::string& file, Options& o) {
  auto differs = [&](const std::string& what) {
    throw std::runtime_error(file + ": recorded with " + what +
                             "; leave the option out to replay the recording as it was made");
  };
  if (run.seed) {
    if (o.seed_given && o.seed != *run.seed)
      differs("--seed " + std::to_string(*run.seed) + ", replayed with --seed " +
              std::to_string(o.seed));
    o.seed = *run.seed;
  }
  if (run.mobile) {
    if (o.mobile && !*run.mobile) differs("no --mobile, replayed with --mobile");
    o.mobile = *run.mobile;
  }
  if (run.skip_intro) {
    if (o.skip_intro && !*run.skip_intro) differs("no --skip-intro, replayed with --skip-intro");
    o.skip_intro = *run.skip_intro;
  }
  if (!run.frame_times.empty() && o.dt_given) {
    const bool same = std::all_of(run.frame_times.begin(), run.frame_times.end(),
                                  [&](float dt) { return dt == o.dt; });
    if (!same) differs("its own frame times, replayed with --dt " + std::to_string(o.dt));
  }
  if (o.frames < 0 && !run.frame_times.empty()) o.frames = static_cast<int>(run.frame_times.size());
}

}  // namespace

int run(const Options& given) {
  Options options = given;
  // Files the run writes are checked before it starts, not lost at its end.
  for (const std::string* out : {&options.record_file, &options.trace_file}) {
    if (!out->empty() && !can_write_file(*out)) {
      std::fprintf(stderr, "freerun: cannot write %s\n", out->c_str());
      return 1;
    }
  }
  try {
    register_sample_types();
    register_game_types();
    nlohmann::json script;
    RecordedRun recorded;
    if (!options.input_file.empty()) {
      script = ScriptedInput::read(options.input_file);
      recorded = RecordedRun::parse(script, options.input_file);
      apply_recorded_run(recorded, options.input_file, options);
    }
    RuntimeOptions ro;
    ro.headless = options.headless;
    ro.data_dir = options.data_dir;
    ro.mobile = options.mobile;
    ro.seed = options.seed;
    std::unique_ptr<World> world = make_world(ro);
    World& w = *world;
    w.app().skip_intro = options.skip_intro;

    if (options.monkey > 0) w.add_service(std::make_unique<MonkeyInput>(options.seed));
    if (!options.input_file.empty()) {
      w.add_service(std::make_unique<ScriptPlayer>(
          ScriptedInput::parse(script, w.input(), options.input_file)));
    }
    // Added after every source of input, so that it closes each frame's sampling.
    InputRecorder* recorder = nullptr;
    if (!options.record_file.empty()) {
      auto r = std::make_unique<InputRecorder>(w, options.seed);
      recorder = r.get();
      w.add_service(std::move(r));
    }

    if (!options.scene_file.empty()) {
      load_scene_file(w, options.scene_file);
      w.set_scene_name(options.scene_file);
    } else {
      std::string name = options.scene.empty() ? kDefaultScene : options.scene;
      w.scene_loader(w, name);
      w.set_scene_name(name);
    }

    std::unique_ptr<TraceWriter> trace;
    if (!options.trace_file.empty()) {
      trace = std::make_unique<TraceWriter>(w, options.trace_file, options.watches);
    }

    int frames = options.frames >= 0 ? options.frames
                                     : (options.headless || !options.screenshot.empty() ? 1 : -1);
    std::unique_ptr<MonkeyChecks> monkey;
    if (options.monkey > 0) {
      frames = static_cast<int>(std::ceil(options.monkey / options.dt));
      monkey = std::make_unique<MonkeyChecks>(w);
    }
    // Headless runs and screenshots use the fixed frame time; a played window the real one.
    bool fixed_dt = options.headless || !options.screenshot.empty();
    auto last = std::chrono::steady_clock::now();
    for (int f = 0; frames < 0 || f < frames; ++f) {
      float dt = options.dt;
      if (static_cast<size_t>(f) < recorded.frame_times.size()) {
        dt = recorded.frame_times[static_cast<size_t>(f)];
      } else if (!fixed_dt) {
        auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (f == 0) dt = options.dt;
      }
      w.step(dt);
      if (trace) trace->write_frame();
      if (monkey) {
        if (std::string problem = monkey->check(w); !problem.empty()) {
          std::fprintf(stderr, "freerun: monkey: %s\n", problem.c_str());
          return 1;
        }
      }
      if (w.app().quit_requested) break;
    }
    w.settings().flush();
    if (recorder && !recorder->save(options.record_file)) {
      std::fprintf(stderr, "freerun: could not write the recording %s\n",
                   options.record_file.c_str());
      return 1;
    }
    if (monkey) {
      w.clear_scene();
      w.step(options.dt);
      if (std::string problem = monkey->check_after_clear(w); !problem.empty()) {
        std::fprintf(stderr, "freerun: monkey: %s\n", problem.c_str());
        return 1;
      }
      std::printf("monkey: %d frames (%.0f s of play), at most %zu objects, every check held\n",
                  frames, options.monkey, monkey->most_objects());
    }
    if (!options.screenshot.empty() && !save_screenshot(w, options.screenshot)) {
      std::fprintf(stderr, "freerun: could not write the screenshot %s\n",
                   options.screenshot.c_str());
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "freerun: %s\n", e.what());
    return 1;
  }
}

}  // namespace fr

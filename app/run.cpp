#include "app/run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>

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

class ScriptService : public Service {
 public:
  explicit ScriptService(ScriptedInput script) : script_(std::move(script)) {}
  void sample_input(World& w) override { script_.apply(w.time().time, w.input()); }

 private:
  ScriptedInput script_;
};

class RecordService : public Service {
 public:
  explicit RecordService(std::string path) : path_(std::move(path)) {}
  ~RecordService() override { recorder_.save(path_); }
  void after_input(World& w) override { recorder_.record(w.time().time, w.input()); }

 private:
  std::string path_;
  InputRecorder recorder_;
};

}  // namespace

int run(const Options& options) {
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
      w.add_service(
          std::make_unique<ScriptService>(ScriptedInput::load(options.input_file, w.input())));
    }
    if (!options.record_file.empty()) {
      w.add_service(std::make_unique<RecordService>(options.record_file));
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
      if (!fixed_dt) {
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

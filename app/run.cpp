#include "app/run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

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
constexpr const char* kDefaultScene = "city";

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

// One run of the game, frame by frame: a loop drives it on the desktop, the browser's frame
// callback in a web page.
class Session {
 public:
  explicit Session(const Options& options) : options_(options) {
    register_sample_types();
    register_game_types();
    RuntimeOptions ro;
    ro.headless = options.headless;
    ro.data_dir = options.data_dir;
    ro.mobile = options.mobile;
    ro.seed = options.seed;
    world_ = make_world(ro);
    World& w = *world_;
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

    if (!options.trace_file.empty()) {
      trace_ = std::make_unique<TraceWriter>(w, options.trace_file, options.watches);
    }

    frames_ = options.frames >= 0 ? options.frames
                                  : (options.headless || !options.screenshot.empty() ? 1 : -1);
    if (options.monkey > 0) {
      frames_ = static_cast<int>(std::ceil(options.monkey / options.dt));
      monkey_ = std::make_unique<MonkeyChecks>(w);
    }
    // Headless runs and screenshots use the fixed frame time; a played window the real one.
    fixed_dt_ = options.headless || !options.screenshot.empty();
  }

  // Plays one frame. False when the run is over: all its frames played, quit, or a failed check
  // (then failed() says so).
  bool frame() {
    if (frames_ >= 0 && played_ >= frames_) return false;
    World& w = *world_;
    float dt = options_.dt;
    const auto now = std::chrono::steady_clock::now();
    if (!fixed_dt_ && played_ > 0) dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    ++played_;
    w.step(dt);
    if (trace_) trace_->write_frame();
    if (monkey_) {
      if (std::string problem = monkey_->check(w); !problem.empty()) {
        std::fprintf(stderr, "freerun: monkey: %s\n", problem.c_str());
        failed_ = true;
        return false;
      }
    }
    return !w.app().quit_requested;
  }

  // Ends the run: stores the settings, writes the screenshot; the process exit code.
  int finish() {
    if (failed_) return 1;
    World& w = *world_;
    w.settings().flush();
    if (monkey_) {
      w.clear_scene();
      w.step(options_.dt);
      if (std::string problem = monkey_->check_after_clear(w); !problem.empty()) {
        std::fprintf(stderr, "freerun: monkey: %s\n", problem.c_str());
        return 1;
      }
      std::printf("monkey: %d frames (%.0f s of play), at most %zu objects, every check held\n",
                  frames_, options_.monkey, monkey_->most_objects());
    }
    if (!options_.screenshot.empty() && !save_screenshot(w, options_.screenshot)) {
      std::fprintf(stderr, "freerun: could not write the screenshot %s\n",
                   options_.screenshot.c_str());
      return 1;
    }
    return 0;
  }

 private:
  Options options_;
  std::unique_ptr<World> world_;
  std::unique_ptr<TraceWriter> trace_;
  std::unique_ptr<MonkeyChecks> monkey_;
  int frames_ = -1;
  int played_ = 0;
  bool fixed_dt_ = false;
  bool failed_ = false;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

int report(const std::exception& e) {
  std::fprintf(stderr, "freerun: %s\n", e.what());
  return 1;
}

#ifdef __EMSCRIPTEN__
// The page learns the run's end (and its exit code) from Module.onFreerunExit.
void tell_page_run_ended(int code) {
  EM_ASM(
      {
        if (Module.onFreerunExit) Module.onFreerunExit($0);
      },
      code);
}

void browser_frame(void* arg) {
  auto* session = static_cast<Session*>(arg);
  int code = 0;
  try {
    if (session->frame()) return;
    code = session->finish();
  } catch (const std::exception& e) {
    code = report(e);
  }
  emscripten_cancel_main_loop();
  delete session;
  tell_page_run_ended(code);
}
#endif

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
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: it calls a frame from each of its frame callbacks, and the page
    // keeps running after main returns.
    emscripten_set_main_loop_arg(browser_frame, new Session(options), 0, false);
    return 0;
#else
    Session session(options);
    while (session.frame()) {
    }
    return session.finish();
#endif
  } catch (const std::exception& e) {
#ifdef __EMSCRIPTEN__
    tell_page_run_ended(1);
#endif
    return report(e);
  }
}

}  // namespace fr

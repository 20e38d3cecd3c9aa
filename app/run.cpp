#include "app/run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/demo.h"
#include "app/monkey.h"
#include "app/pilot.h"
#include "app/sample_blinker.h"
#include "app/tour_check.h"
#include "engine/input/scripted_input.h"
#include "engine/render/install.h"
#include "engine/runtime/runtime.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/scene_io/scene_schema.h"
#include "engine/trace/trace_writer.h"
#include "game/game_types.h"
#include "platform/files.h"
#include "platform/render.h"

namespace fr {
namespace {

// The game opens here when no scene is named.
constexpr const char* kDefaultScene = "menu";

// A recording replays the run it came from: its seed, its mobile and skip-intro settings, its
// route and its frame times, unless the command line asks for others, which is an error rather
// than a different run.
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
  if (run.trial) {
    if (!o.trial.empty() && o.trial != *run.trial)
      differs("--trial " + *run.trial + ", replayed with --trial " + o.trial);
    o.trial = *run.trial;
  }
  if (!run.frame_times.empty() && o.dt_given) {
    const bool same = std::all_of(run.frame_times.begin(), run.frame_times.end(),
                                  [&](float dt) { return dt == o.dt; });
    if (!same) differs("its own frame times, replayed with --dt " + std::to_string(o.dt));
  }
  if (o.frames < 0 && !run.frame_times.empty()) o.frames = static_cast<int>(run.frame_times.size());
}

// One run of the game, frame by frame: a loop drives it on the desktop, the browser's frame
// callback in a web page.
class Session {
 public:
  explicit Session(const Options& given) : options_(given) {
    Options& options = options_;
    register_sample_types();
    register_game_types();
    nlohmann::json script;
    if (!options.input_file.empty()) {
      script = ScriptedInput::read(options.input_file);
      recorded_ = RecordedRun::parse(script, options.input_file);
      apply_recorded_run(recorded_, options.input_file, options);
    }
    RuntimeOptions ro;
    ro.headless = options.headless;
    ro.data_dir = options.data_dir;
    ro.asset_root = options.assets;
    ro.store = recorded_.store;
    ro.mobile = options.mobile;
    ro.seed = options.seed;
    ro.width = options.width;
    ro.height = options.height;
    ro.dpi = options.dpi;
    // A scripted or a screenshot run plays the same whatever else takes the focus.
    ro.window_focus = options.input_file.empty() && options.screenshot.empty();
    ro.dynamic_resolution = !options.fixed_resolution;
    world_ = make_world(ro);
    World& w = *world_;
    w.app().skip_intro = options.skip_intro;
    w.app().trial = options.trial;
    // Headless runs and screenshots use the fixed frame time; a played window the real one.
    fixed_dt_ = options.headless || !options.screenshot.empty();
    w.app().loads_in_background = !fixed_dt_;

    if (options.monkey > 0) w.add_service(std::make_unique<MonkeyInput>(options.seed));
    if (!options.pilot_file.empty()) {
      auto p = std::make_unique<PilotInput>(PilotInput::load(options.pilot_file));
      pilot_ = p.get();
      w.add_service(std::move(p));
    }
    if (!options.input_file.empty()) {
      w.add_service(std::make_unique<ScriptPlayer>(
          ScriptedInput::parse(script, w.input(), options.input_file)));
    }
    // The attract mode: with --demo, and in a played window (the menu's idle start).
    const bool played = !options.headless && options.input_file.empty() &&
                        options.pilot_file.empty() && options.record_file.empty() &&
                        options.monkey <= 0 && options.screenshot.empty();
    if (options.demo || played) {
      const std::string tour = w.asset_root + "/" + DemoMode::kTour;
      try {
        auto d = std::make_unique<DemoMode>(w, ScriptedInput::read(tour), tour, options.demo);
        demo_ = d.get();
        w.add_service(std::move(d));
      } catch (const std::exception& e) {
        if (options.demo) throw;
        std::fprintf(stderr, "freerun: no attract mode: %s\n", e.what());
      }
    }
    // Added after every source of input, so that it closes each frame's sampling.
    if (!options.record_file.empty()) {
      auto r = std::make_unique<InputRecorder>(w, options.seed);
      recorder_ = r.get();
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

    if (!options.tour_file.empty()) {
      const std::string file = checkpoints_path(options.tour_file);
      tour_ = std::make_unique<TourCheck>(w, ScriptedInput::read(file), file);
    }

    if (!options.trace_file.empty()) {
      trace_ = std::make_unique<TraceWriter>(w, options.trace_file, options.watches);
    }

    // A pilot's run lasts until its plan is flown.
    const bool one_frame = (options.headless || !options.screenshot.empty()) && !pilot_;
    frames_ = options.frames >= 0 ? options.frames : (one_frame ? 1 : -1);
    if (options.monkey > 0) {
      frames_ = static_cast<int>(std::ceil(options.monkey / options.dt));  // checked to fit
      monkey_ = std::make_unique<MonkeyChecks>(w);
    }
    w.profile_frames = options.profile;
  }

  // --pace 0 in a browser: the page plays the frames without waiting for its display.
  bool back_to_back() const { return options_.pace == 0; }

  // Plays one frame. False when the run is over: all its frames played, quit, or a failed check.
  bool frame() {
    if (frames_ >= 0 && played_ >= frames_) return false;
    World& w = *world_;
    const auto f = static_cast<size_t>(played_);
    float dt = options_.dt;
    if (f < recorded_.frame_times.size()) {
      dt = recorded_.frame_times[f];
    } else if (!fixed_dt_) {
      const auto now = std::chrono::steady_clock::now();
      if (played_ > 0) dt = std::chrono::duration<float>(now - last_).count();
      last_ = now;
    }
    // The demo plays the tour at the frame times it was recorded at, so that it runs as recorded.
    if (demo_ && demo_->frame_time()) dt = *demo_->frame_time();
    ++played_;
    w.step(dt);
    if (played_ > options_.profile_after) {
      profile_ += w.frame_profile();
      ++profiled_;
    }
    if (trace_) trace_->write_frame();
    if (tour_ && !tour_->check(w)) {
      failed_ = true;
      return false;
    }
    if (pilot_ && !pilot_->failure().empty()) {
      std::fprintf(stderr, "freerun: pilot: %s\n", pilot_->failure().c_str());
      failed_ = true;
      return false;
    }
    if (pilot_ && pilot_->done()) return false;
    if (monkey_) {
      if (std::string problem = monkey_->check(w); !problem.empty()) {
        std::fprintf(stderr, "freerun: monkey: %s\n", problem.c_str());
        failed_ = true;
        return false;
      }
    }
    return !w.app().quit_requested;
  }

  // Ends the run: closes the trace, stores the settings and the recording, writes the
  // screenshot; the process exit code. Throws when the trace cannot be written to its end.
  int finish() {
    World& w = *world_;
    if (tour_) {
      const bool passed = tour_->passed(w);
      std::printf("tour %s: %d frames\n%s", options_.tour_file.c_str(), played_,
                  tour_->report().c_str());
      std::fflush(stdout);
      if (!passed) return 1;
    }
    if (failed_) return 1;
    if (trace_) trace_->close();
    w.settings().flush();
    std::string why;
    if (recorder_ && !recorder_->save(options_.record_file, &why)) {
      std::fprintf(stderr, "freerun: could not write the recording %s: %s\n",
                   options_.record_file.c_str(), why.c_str());
      return 1;
    }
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
    if (options_.profile) print_profile();
    if (!options_.screenshot.empty() && !save_screenshot(w, options_.screenshot)) {
      std::fprintf(stderr, "freerun: could not write the screenshot %s\n",
                   options_.screenshot.c_str());
      return 1;
    }
    return 0;
  }

 private:
  // The mean of the profiled frames, in microseconds, step by step (read by scripts/web bench).
  void print_profile() const {
    const double n = std::max(profiled_, 1);
    const FrameProfile& p = profile_;
    std::printf(
        "profile: %d frames, %.1f us per frame (input %.1f, starts %.1f, physics %.1f, update "
        "%.1f, routines %.1f, animation %.1f, late %.1f, draw %.1f, end %.1f)\n",
        profiled_, p.total() / n, p.input / n, p.starts / n, p.physics / n, p.update / n,
        p.routines / n, p.animation / n, p.late / n, p.draw / n, p.end / n);
    // Where dynamic resolution ended: the drawn size against the set one.
    const Renderer& r = world_->renderer();
    const Resolution drawn = r.drawn_resolution();
    const Resolution set = r.resolution();
    std::printf("drawn: %dx%d of %dx%d\n", drawn.width, drawn.height, set.width, set.height);
    std::fflush(stdout);
  }

  Options options_;
  RecordedRun recorded_;
  std::unique_ptr<World> world_;
  InputRecorder* recorder_ = nullptr;
  PilotInput* pilot_ = nullptr;
  DemoMode* demo_ = nullptr;
  std::unique_ptr<TraceWriter> trace_;
  std::unique_ptr<MonkeyChecks> monkey_;
  std::unique_ptr<TourCheck> tour_;
  int frames_ = -1;
  int played_ = 0;
  bool fixed_dt_ = false;
  bool failed_ = false;
  FrameProfile profile_;
  int profiled_ = 0;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The page learns the run's end from Module.onFreerunExit: the exit code and, when it failed,
// the last error line the run printed.
void tell_page_run_ended([[maybe_unused]] int code) {
#ifdef __EMSCRIPTEN__
  EM_ASM(
      {
        if (Module.onFreerunExit) Module.onFreerunExit($0);
      },
      code);
#endif
}

#ifdef __EMSCRIPTEN__
void browser_frame(void* arg) {
  auto* session = static_cast<Session*>(arg);
  int code = 0;
  std::string error;
  try {
    // --pace 0: every frame in this one callback, back to back.
    if (session->back_to_back()) {
      while (session->frame()) {
      }
    } else if (session->frame()) {
      return;
    }
    code = session->finish();
  } catch (const std::exception& e) {
    code = 1;
    error = e.what();
  }
  emscripten_cancel_main_loop();
  delete session;
  if (error.empty()) {
    tell_page_run_ended(code);
  } else {
    fail_run(code, error);
  }
}
#endif

}  // namespace

int run(const Options& options) {
  // Files the run writes are checked before it starts, not lost at its end.
  for (const std::string* out : {&options.record_file, &options.trace_file, &options.screenshot}) {
    if (out->empty()) continue;
    if (std::string why = output_problem(*out); !why.empty())
      return fail_run(1, "cannot write " + *out + ": " + why);
  }
  try {
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: it calls a frame from each of its frame callbacks, and the page
    // keeps running after main returns.
    emscripten_set_main_loop_arg(browser_frame, new Session(options), std::max(options.pace, 0),
                                 false);
    return 0;
#else
    Session session(options);
    auto next = std::chrono::steady_clock::now();
    while (session.frame()) {
      if (options.pace > 0) {
        next += std::chrono::nanoseconds(1'000'000'000 / options.pace);
        std::this_thread::sleep_until(next);
      }
    }
    return session.finish();
#endif
  } catch (const std::exception& e) {
    return fail_run(1, e.what());
  }
}

int print_schema() {
  try {
    register_sample_types();
    register_game_types();
    RuntimeOptions ro;
    ro.data_dir = "-";
    std::unique_ptr<World> world = make_world(ro);
    const std::string text = scene_schema(*world).dump(2) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
      return fail_run(1, "could not write the schema");
    }
    return 0;
  } catch (const std::exception& e) {
    return fail_run(1, e.what());
  }
}

int fail_run(int code, const std::string& message) {
  std::fprintf(stderr, "freerun: %s\n", message.c_str());
  std::fflush(stderr);
  tell_page_run_ended(code);
  return code;
}

}  // namespace fr

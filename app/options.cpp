/*
 * Turns the program's arguments into Options, or into one error text for the user. parse_options
 * reads the words from left to right and checks each number's range as it comes; only then does it
 * test which options exclude or need each other, so their order on the command line does not
 * matter to those tests. The first problem found ends the parse. usage holds the text for --help.
 */
#include "app/options.h"

#include <cmath>
#include <cstdio>

#include "engine/core/number_text.h"

namespace fr {

// The text repeats by hand the defaults of Options and the ranges tested in parse_options, such as
// 1280x720 and 16 to 8192. Nothing ties them together, so a new option or a changed limit needs
// its line here too.
const char* usage() {
  return R"(freerun - a small third-person free-running game

usage: freerun [options]

  --scene NAME         start the scene assets/scenes/NAME.json
  --scene-file PATH    start the scene in that file
  --headless           no window, no sound device; fixed frame time
  --frames N           run N frames, then quit
  --dt S               frame time in seconds for headless runs (default 1/60)
  --seed N             seed of the random source (default 1)
  --data-dir DIR       persistent data folder (settings, the graffiti picture)
  --assets DIR         the game's assets (by default assets/ here, then those installed beside
                       the program, then those of the source tree it was built from)
  --input FILE         scripted input (JSON events)
  --record FILE        write the input of this session as a scripted input file
  --pilot PLAN         the autopilot plays the plan's legs (walk to a point, press a button,
                       wait for a state), then quits; with --record this makes a tour
  --tour FILE          play a recorded tour headless and check the checkpoints beside it
                       (FILE with .checkpoints.json for .json); exits 1 naming a missed one
  --demo               the attract mode: the city tour plays by itself until a key, a click,
                       a touch or a button returns to the menu (the menu starts it after 45 s
                       without input)
  --trace FILE         write the watched values as one JSON line per frame
  --watch W ...        values to trace: "object path:component.field"
  --screenshot FILE    after the last frame, save the picture as PNG (needs a window)
  --mobile             behave as on a phone (touch look, no debug drawing)
  --skip-intro         start the game scene without its opening sequence
  --trial NAME         start the city on the time-trial route assets/trials/NAME.json
  --monkey SECONDS     soak: random play for SECONDS of game time (headless), checking that
                       transforms stay finite, objects bounded and routines end with their owners
  --profile            at the end, print the engine's wall time per frame, step by step
                       (mean over the frames after the first 60)
  --profile-after N    the same, mean over the frames after the first N (a browser's engine
                       reaches its optimised code only after a while of play)
  --pace N             play N frames a second, as a display would; 0: back to back (by
                       default a headless run plays back to back, a window at the display's rate)
  --size WxH           size of the window, or of the screen of a headless run, in pixels
                       (default 1280x720; each side 16 to 8192)
  --schema             print the JSON Schema of scene and template files, then quit
  --dpi N              the screen's pixel density in dots per inch, 20 to 2000 (default: the
                       display's own; 160 headless), e.g. --size 540x1170 --dpi 200 for a phone
  --fixed-resolution   always draw at the resolution the menu set (by default a window draws
                       at less while its frames miss the frame rate's budget)
  --help               this text
)";
}

// An option with a single value keeps the last one given, so "--seed 1 --seed 2" yields 2, while
// the words of --watch add up. Wherever nothing is returned, error has been set.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the word after the option and moves i onto it, so that the loop does not read it as an
    // option itself. It fails when that word is absent, empty or starts with "--": "--frames
    // --headless" lacks a value, but "--dt -1" hands -1 on to the range test.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0 || args[i + 1].empty()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    // Help does not end the parse: a mistake elsewhere on the line still gives an error instead of
    // the help.
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--schema") {
      o.schema = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--mobile") {
      o.mobile = true;
    } else if (a == "--skip-intro") {
      o.skip_intro = true;
    } else if (a == "--fixed-resolution") {
      o.fixed_resolution = true;
    } else if (a == "--demo") {
      o.demo = true;
    } else if (a == "--profile") {
      o.profile = true;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
      // The name stands for a file directly in assets/scenes, so "city" passes and "a/b" is
      // refused.
      if (o.scene.find('/') != std::string::npos || o.scene.find('\\') != std::string::npos ||
          o.scene == "." || o.scene == "..") {
        error = "--scene takes a scene name from assets/scenes, got \"" + o.scene +
                "\" (use --scene-file for a path)";
        return std::nullopt;
      }
    } else if (a == "--scene-file") {
      if (!value(o.scene_file)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(o.data_dir)) return std::nullopt;
    } else if (a == "--assets") {
      if (!value(o.assets)) return std::nullopt;
    } else if (a == "--input") {
      if (!value(o.input_file)) return std::nullopt;
    } else if (a == "--record") {
      if (!value(o.record_file)) return std::nullopt;
    } else if (a == "--trial") {
      if (!value(o.trial)) return std::nullopt;
    } else if (a == "--pilot") {
      if (!value(o.pilot_file)) return std::nullopt;
    } else if (a == "--tour") {
      if (!value(o.tour_file)) return std::nullopt;
    } else if (a == "--trace") {
      if (!value(o.trace_file)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--watch") {
      if (!value(v)) return std::nullopt;
      o.watches.push_back(v);
      // "--watch A B C": every following word up to the next option is a watch too.
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0)
        o.watches.push_back(args[++i]);
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      // A negative count is refused because -1 in Options means that --frames was not given, which
      // the --monkey test below relies on.
      if (!parse_number(v, o.frames) || o.frames < 0) {
        error = "--frames needs a whole number of frames from 0 to " + std::to_string(kMaxFrames) +
                ", got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--dt") {
      if (!value(v)) return std::nullopt;
      // The range is written as a negated condition so that a NaN, for which both comparisons are
      // false, is refused too. Keeping dt above 0 also keeps the soak's division further down from
      // dividing by zero.
      if (!parse_number(v, o.dt) || !(o.dt > 0 && o.dt <= 1)) {
        error = "--dt needs a number of seconds in (0, 1], got \"" + v + "\"";
        return std::nullopt;
      }
      o.dt_given = true;
    } else if (a == "--monkey") {
      if (!value(v)) return std::nullopt;
      if (!parse_number(v, o.monkey) || !(o.monkey > 0 && o.monkey <= 1e6)) {
        error = "--monkey needs a number of seconds in (0, 1000000], got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--profile-after") {
      if (!value(v)) return std::nullopt;
      if (!parse_number(v, o.profile_after) || o.profile_after < 0) {
        error = "--profile-after needs a whole number of frames >= 0, got \"" + v + "\"";
        return std::nullopt;
      }
      // Giving the number of frames asks for the profile by itself; --profile need not stand
      // beside it.
      o.profile = true;
    } else if (a == "--pace") {
      if (!value(v)) return std::nullopt;
      // 0 is a pace of its own, back to back, while the default of -1 leaves the pace to the loop
      // and cannot be given here.
      if (!parse_number(v, o.pace) || o.pace < 0 || o.pace > 1000) {
        error = "--pace needs a whole number of frames a second in [0, 1000], got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--size") {
      if (!value(v)) return std::nullopt;
      const size_t x = v.find('x');
      // "640x360" splits at index 3 into 640 and 360. The test for a missing x must come first:
      // npos + 1 wraps to 0, so a plain "640" would pass as both width and height.
      if (x == std::string::npos || !parse_number(v.substr(0, x), o.width) ||
          !parse_number(v.substr(x + 1), o.height) || o.width < 16 || o.width > 8192 ||
          o.height < 16 || o.height > 8192) {
        error = "--size needs WIDTHxHEIGHT in pixels, each 16 to 8192, got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--dpi") {
      if (!value(v)) return std::nullopt;
      if (!parse_number(v, o.dpi) || !(o.dpi >= 20 && o.dpi <= 2000)) {
        error = "--dpi needs dots per inch in [20, 2000], got \"" + v + "\"";
        return std::nullopt;
      }
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!parse_number(v, o.seed)) {
        error = "--seed needs a whole number, got \"" + v + "\"";
        return std::nullopt;
      }
      // Tells an explicit "--seed 1" from the default, which is also 1.
      o.seed_given = true;
    } else {
      error = "unknown option \"" + a + "\" (see --help)";
      return std::nullopt;
    }
  }
  if (!o.scene.empty() && !o.scene_file.empty()) {
    error = "give --scene or --scene-file, not both";
    return std::nullopt;
  }
  if (!o.screenshot.empty() && o.headless) {
    error = "--screenshot needs a window; leave out --headless";
    return std::nullopt;
  }
  // frames >= 0 means that --frames was given, even as 0. The soak's length follows from its
  // seconds, so a second count could contradict it.
  if (o.monkey > 0 && (!o.headless || !o.input_file.empty() || o.frames >= 0)) {
    error = "--monkey runs headless on its own input: give --headless, and no --input or --frames";
    return std::nullopt;
  }
  // A soak plays its seconds at the frame time: the count of frames must fit the run's counter.
  const double soak_frames = std::ceil(o.monkey / static_cast<double>(o.dt));
  // At the default 1/60 s the longest soak, 1000000 s, is about 60 million frames and fits below
  // 2147483647; with --dt 0.0001 it is 10 billion and is refused. The count is compared as a
  // double, since an int could not hold it.
  if (o.monkey > 0 && soak_frames > kMaxFrames) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "--monkey %g at a frame time of %g s is %.3g frames, more than the %d a run can "
                  "count; give fewer seconds or a longer --dt",
                  o.monkey, static_cast<double>(o.dt), soak_frames, kMaxFrames);
    error = text;
    return std::nullopt;
  }
  if (!o.pilot_file.empty() && (!o.input_file.empty() || o.monkey > 0)) {
    error = "--pilot is its own input: give no --input or --monkey with it";
    return std::nullopt;
  }
  // The demo brings its own scene and input, so the options that would choose either, or record
  // the session, are refused. Others, such as --trace or --frames, may go along.
  if (o.demo &&
      (!o.input_file.empty() || !o.pilot_file.empty() || o.monkey > 0 || !o.tour_file.empty() ||
       !o.record_file.empty() || !o.scene.empty() || !o.scene_file.empty())) {
    error =
        "--demo plays the city tour from the menu: give no scene, --input, --pilot, --tour, "
        "--record or --monkey with it";
    return std::nullopt;
  }
  if (!o.tour_file.empty()) {
    if (!o.input_file.empty() || !o.pilot_file.empty() || o.monkey > 0) {
      error = "--tour plays the tour's own input: give no --input, --pilot or --monkey with it";
      return std::nullopt;
    }
    // Copied only after the tests: done earlier, the tour would look like an --input given by the
    // user and be refused. tour_file stays set, which still tells a tour from a plain scripted
    // input.
    o.input_file = o.tour_file;
  }
  // The other way round passes: --trace may stand without --watch.
  if (!o.watches.empty() && o.trace_file.empty()) {
    error = "--watch needs --trace FILE";
    return std::nullopt;
  }
  return o;
}

}  // namespace fr

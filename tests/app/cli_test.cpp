#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/files.h"

namespace fr {
namespace {

namespace fs = std::filesystem;

// run() fills this by position, so the order code, err, out matters: swapping the two strings
// would still compile.
struct Result {
  int code;
  std::string err;
  std::string out;
};

// Runs the real freerun binary from the source folder.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the folders of different tests apart. A parameterised test's name
    // holds a slash ("ExitNonZeroAndSayWhy/bad_option"), so its folder is two levels deep and
    // needs create_directories.
    dir = fs::temp_directory_path() /
          ("freerun_cli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left its folder behind, and old settings in it would change
    // what the next run reads.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // This runs after a failed assertion too, so the files are gone by the time anyone looks. That
  // is why the assertions print r.err.
  void TearDown() override { fs::remove_all(dir); }

  // `shell` runs first in the same shell (a file size limit, or variables for the run as
  // "NAME=value ..."); `mode` is --headless, or empty for a window.
  Result run(const std::string& args, const std::string& shell = "",
             const std::string& mode = "--headless") {
    std::string err = (dir / "stderr.txt").string();
    std::string out = (dir / "stdout.txt").string();
    std::string cmd = "cd " + std::string(FREERUN_SOURCE_DIR) + " && " + shell +
                      " ALSOFT_DRIVERS=null " + FREERUN_BINARY + " " + mode + " --data-dir " +
                      (dir / "data").string() + " " + args + " >" + out + " 2>" + err;
    int status = std::system(cmd.c_str());
    return {WEXITSTATUS(status), read(err), read(out)};
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string write(const std::string& name, const std::string& text) {
    fs::path p = dir / name;
    std::ofstream(p) << text;
    return p.string();
  }
  std::vector<nlohmann::json> trace(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
      lines.push_back(nlohmann::json::parse(line));
    return lines;
  }
  // The trace of a run and of its replay: `frames` lines each, the same line for line. Returns
  // the run's.
  std::vector<nlohmann::json> same_traces(const std::string& live, const std::string& replay,
                                          size_t frames) {
    const auto a = trace(live), b = trace(replay);
    EXPECT_EQ(a.size(), frames);
    EXPECT_EQ(b.size(), a.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      if (b[i] == a[i]) continue;
      ADD_FAILURE() << "the traces part at frame " << i + 1 << ": " << a[i] << " against " << b[i];
      break;
    }
    return a;
  }
  fs::path dir;
};

TEST_F(Cli, TraceShowsTheFrameInWhichARoutineChangesAField) {
  std::string t = (dir / "t.jsonl").string();
  Result r = run("--scene-file assets/scenes/sample.json --frames 120 --trace " + t +
                 " --watch Lamp:Blinker.lit Lamp:Blinker.switches Lamp/Bulb:transform.position");
  ASSERT_EQ(r.code, 0) << r.err;
  auto lines = trace(t);
  ASSERT_EQ(lines.size(), 120u);
  // The routine starts in frame 1 and waits 0.5 s: the lamp switches in frame 31, then 61, 91.
  for (const auto& line : lines) {
    // These conversions throw when the watched value is null, so a field that cannot be read fails
    // the test.
    int frame = line["frame"];
    bool lit = line["values"]["Lamp:Blinker.lit"];
    int switches = line["values"]["Lamp:Blinker.switches"];
    // Each switch flips the lamp, so it is lit after an odd count: frame 61 expects 2 switches and
    // an unlit lamp, frame 91 expects 3 and a lit one.
    int expected = frame >= 91 ? 3 : frame >= 61 ? 2 : frame >= 31 ? 1 : 0;
    EXPECT_EQ(switches, expected) << "frame " << frame;
    EXPECT_EQ(lit, expected % 2 == 1) << "frame " << frame;
  }
  // The number is 2.8 as a 32-bit float widened to a double. The comparison is exact, so writing
  // 2.8 here would fail.
  EXPECT_EQ(lines[0]["values"]["Lamp/Bulb:transform.position"],
            nlohmann::json::parse("[0.0, 2.799999952316284, 0.0]"));
}

TEST_F(Cli, SettingsWrittenInOneRunAreReadInTheNext) {
  std::string t = (dir / "t.jsonl").string();
  // At 60 frames a second 1.25 s is 75 frames, so 80 frames are enough for one switch but not for
  // two. The second run lasts a single frame, too short to switch, so its 1 can only come from the
  // stored settings.
  ASSERT_EQ(run("--scene sample --frames 80").code, 0);  // the crate switches once (1.25 s)
  ASSERT_EQ(run("--scene sample --frames 1 --trace " + t + " --watch Crate:Blinker.switches").code,
            0);
  EXPECT_EQ(trace(t).at(0)["values"]["Crate:Blinker.switches"], 1);
}

// A stored count at the top of an int stays there instead of overflowing.
TEST_F(Cli, ASwitchCountStoredAtTheLimitStaysThere) {
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "settings.json") << "{\"crateSwitches\": 2147483647}";
  std::string t = (dir / "t.jsonl").string();
  Result r = run("--scene sample --frames 80 --trace " + t + " --watch Crate:Blinker.switches");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(trace(t).back()["values"]["Crate:Blinker.switches"], 2147483647);
}

TEST_F(Cli, ProfilePrintsTheMeanOfTheFramesAfterTheWarmUp) {
  Result r = run("--scene sample --frames 75 --profile");
  ASSERT_EQ(r.code, 0) << r.err;
  const size_t start = r.out.find("profile: ");
  ASSERT_NE(start, std::string::npos) << r.out;
  const std::string line = r.out.substr(start, r.out.find('\n', start) - start);
  // The first 60 frames are the warm-up; the figures are the means of the other 15.
  ASSERT_EQ(line.rfind("profile: 15 frames, ", 0), 0u) << r.out;
  const std::vector<std::string> steps = {"input",     "starts", "physics", "update", "routines",
                                          "animation", "late",   "draw",    "end"};
  double sum = 0;
  for (const std::string& step : steps) {
    const size_t at = line.find(step + " ");
    ASSERT_NE(at, std::string::npos) << step << " missing: " << line;
    sum += std::stod(line.substr(at + step.size() + 1));
  }
  const double total = std::stod(line.substr(line.find(", ") + 2));
  EXPECT_GT(total, 0) << line;
  EXPECT_NEAR(total, sum, 0.05 * steps.size()) << line;  // printed to a tenth each
  EXPECT_EQ(run("--scene sample --frames 75").out.find("profile:"), std::string::npos);
  EXPECT_NE(run("--scene sample --frames 75 --profile-after 70").out.find("profile: 5 frames, "),
            std::string::npos);
}

TEST_F(Cli, ADamagedSettingsFileIsSetAsideWithOneWarning) {
  // The data folder must exist before the run, because an ofstream does not create folders. The
  // text lacks its closing brace, as if a write had been cut short.
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "settings.json") << "{\"crateSwitches\": 4";
  Result r = run("--scene sample --frames 1");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "data" / "settings.json.damaged"));
  size_t first = r.err.find("warning");
  ASSERT_NE(first, std::string::npos) << r.err;
  // This searches the whole of stderr, so an unrelated warning from the sample scene would fail
  // the test as well.
  EXPECT_EQ(r.err.find("warning", first + 1), std::string::npos) << r.err;
}

// A player's start: no scene named opens the menu; a tap on Start fades the menu and its music
// out, fades a loading screen in, and the city follows with its player.
TEST_F(Cli, WithoutASceneTheMenuOpensAndStartReachesTheCity) {
  // The tap's position follows from the canvas scale, 720 / 1080 = 2/3: 385 units below the centre
  // is 360 - 385 * 2/3 = 103.3 pixels from the bottom.
  const std::string t = (dir / "t.jsonl").string();
  // Start sits at (0, -385) of the 1920 x 1080 layout: (640, 103) on the 1280 x 720 screen.
  const std::string input = write("start.json", R"({"events": [
    {"t": 0.5, "touch": 0, "phase": "began", "pos": [640, 103]},
    {"t": 0.55, "touch": 0, "phase": "ended", "pos": [640, 103]}]})");
  const std::string menu = "MenuCanvas/Menu:CanvasGroup.alpha";
  const std::string music = "Music:AudioSource.volume";
  const std::string spinner = "MenuCanvas/LoadingScreenSpinner:CanvasGroup.alpha";
  const std::string bars = "MenuCanvas/LoadingScreenBars:CanvasGroup.alpha";
  const std::string player = "Player:transform.position";
  Result r = run("--frames 110 --input " + input + " --trace " + t + " --watch " + menu + " " +
                 music + " " + spinner + " " + bars + " " + player);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<nlohmann::json> lines = trace(t);
  ASSERT_EQ(lines.size(), 110u);
  // Each holds the index of the first trace line where its event is seen, or -1 until then.
  int faded = -1, shown = -1, city = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const nlohmann::json& v = lines[i]["values"];
    // A watched value is null while its object does not exist, so the type is checked before the
    // number is read.
    if (faded < 0 && v[menu].is_number() && v[menu].get<float>() < 0.015f) faded = int(i);
    // Either loading screen may be the one shown, so the first to reach full alpha counts.
    for (const std::string& screen : {spinner, bars}) {
      if (shown < 0 && v[screen].is_number() && v[screen].get<float>() == 1.0f) shown = int(i);
    }
    if (city < 0 && v[player].is_array()) city = int(i);
    // The music must follow the menu's alpha exactly until the fade ends. The line that sets faded
    // is already exempt, since faded is assigned above.
    if (faded < 0 && v[menu].is_number()) {
      EXPECT_EQ(v[music], v[menu]) << i;
    }
  }
  EXPECT_EQ(lines[0]["values"][menu], 1.0);
  EXPECT_TRUE(lines[0]["values"][player].is_null());
  // The tap comes at 0.5 s, 30 frames in. The three checks also catch an event that never
  // happened, because its -1 cannot be greater than the index before it.
  ASSERT_GT(faded, 30) << "the menu faded before the tap";
  ASSERT_GT(shown, faded);
  ASSERT_GT(city, shown);
  EXPECT_TRUE(lines[size_t(city)]["values"][menu].is_null()) << "the menu is gone";
}

// ABOUT PARKOUR tapped in a headless run: nobody is there to read the page, so no browser starts
// (a pretend opener on the PATH would leave a mark) and the log says why.
TEST_F(Cli, ALinkTappedInAHeadlessRunStartsNoBrowser) {
  fs::create_directories(dir / "bin");
  const std::string opener =
      write("bin/xdg-open", "#!/bin/sh\ntouch '" + (dir / "opened").string() + "'\n");
  fs::permissions(opener, fs::perms::owner_all);
  // The link sits at (-495, -385) of the 1440 x 1080 layout: (310, 103) on the 1280 x 720 screen.
  const std::string input = write("link.json", R"({"events": [
    {"t": 0.5, "touch": 0, "phase": "began", "pos": [310, 103]},
    {"t": 0.55, "touch": 0, "phase": "ended", "pos": [310, 103]}]})");
  Result r = run("--frames 60 --input " + input, "PATH=" + (dir / "bin").string() + ":$PATH");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("not opening the link https://en.wikipedia.org/wiki/Parkour"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir / "opened"));
}

// Without a sound card the run says so in one line: the sound libraries' own failed look-ups
// (eight lines from ALSA, one from OpenAL Soft) stay quiet.
TEST_F(Cli, WithoutASoundDeviceOneLineSaysSo) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
  const std::string err = (dir / "err.txt").string();
  // A window opens the sound device; ALSA is the one driver tried.
  const std::string windowed =
      "cd " + std::string(FREERUN_SOURCE_DIR) + " && ALSOFT_DRIVERS=alsa " + FREERUN_BINARY +
      " --scene sample --frames 2 --data-dir " + (dir / "data").string() + " >/dev/null 2>" + err;
  ASSERT_EQ(std::system(windowed.c_str()), 0) << read(err);
  const std::string said = read(err);
  EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
  EXPECT_EQ(said.find("AL lib:"), std::string::npos) << said;
}

struct BadRun {
  // Becomes the end of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  const char* file_text;  // written as bad.json when set
  const char* args;
  // Every one of these must appear in stderr, in any order.
  std::vector<std::string> says;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from Cli.
class CliErrors : public Cli, public ::testing::WithParamInterface<BadRun> {};

TEST_P(CliErrors, ExitNonZeroAndSayWhy) {
  std::string args = GetParam().args;
  // "{dir}" is the test's own folder: no output of a test goes anywhere else.
  for (size_t at; (at = args.find("{dir}")) != std::string::npos;)
    args.replace(at, 5, dir.string());
  if (GetParam().file_text)
    args = "--scene-file " + write("bad.json", GetParam().file_text) + " " + args;
  Result r = run(args);
  EXPECT_NE(r.code, 0);
  for (const std::string& s : GetParam().says)
    EXPECT_NE(r.err.find(s), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliErrors,
    ::testing::Values(
        BadRun{"unknown_field",
               R"({"objects": [{"name": "Lamp", "children": [{"name": "Bulb",
                 "components": [{"type": "Blinker", "intervall": 1}]}]}]})",
               "--frames 1",
               {"bad.json", "Lamp/Bulb", "Blinker.intervall", "unknown field"}},
        BadRun{"wrong_type",
               R"({"objects": [{"name": "Lamp", "components": [{"type": "Blinker", "lit": 1}]}]})",
               "--frames 1",
               {"bad.json", "Lamp", "Blinker.lit", "expected a boolean"}},
        BadRun{"dangling_template",
               R"({"objects": [{"name": "Lamp", "template": "templates/gone.json"}]})",
               "--frames 1",
               {"bad.json", "Lamp", "template"}},
        BadRun{"watch_names_nothing",
               nullptr,
               "--scene sample --frames 1 --trace {dir}/t.jsonl --watch Lamp:Blinker.colour",
               {"Lamp:Blinker.colour"}},
        BadRun{"unknown_scene", nullptr, "--scene nowhere --frames 1", {"nowhere"}},
        BadRun{"bad_option", nullptr, "--frames many", {"--frames"}},
        BadRun{"empty_scene_name", nullptr, "--scene '' --frames 1", {"--scene needs a value"}},
        BadRun{"scene_name_that_is_a_path",
               nullptr,
               "--scene ../../../x --frames 1",
               {"--scene takes a scene name"}},
        BadRun{"unwritable_record",
               nullptr,
               "--scene sample --frames 1 --record {dir}/missing/rec.json",
               {"/missing/rec.json: the folder ", "/missing does not exist"}},
        BadRun{"trace_into_a_folder",
               nullptr,
               "--scene sample --frames 1 --trace {dir} --watch Crate:Blinker.switches",
               {"cannot write ", ": is a folder"}},
        BadRun{"assets_folder_without_assets",
               nullptr,
               "--assets /nonexistent-folder --scene sample --frames 1",
               {"--assets /nonexistent-folder: no project.json there"}},
        BadRun{"template_outside_the_assets",
               R"({"objects": [{"name": "Lamp", "template": "../../etc/passwd"}]})",
               "--frames 1",
               {"bad.json", "Lamp", "leaves the asset folder"}}),
    [](const auto& p) { return std::string(p.param.name); });

// --assets wins over the working folder's assets/ (the runs start in the source tree).
TEST_F(Cli, AssetsFromTheGivenFolder) {
  const fs::path mine = dir / "mine";
  fs::create_directories(mine / "scenes");
  fs::copy_file(fs::path(FREERUN_SOURCE_DIR) / "assets" / "project.json", mine / "project.json");
  std::ofstream(mine / "scenes" / "only_here.json")
      << R"({"objects": [{"name": "Lamp", "components": [{"type": "Blinker", "lit": true}]}]})";
  const std::string t = (dir / "t.jsonl").string();
  const std::string args =
      "--scene only_here --frames 1 --trace " + t + " --watch Lamp:Blinker.lit";
  Result r = run("--assets " + mine.string() + " " + args);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(trace(t).at(0)["values"]["Lamp:Blinker.lit"], true);
  EXPECT_NE(run(args).code, 0) << "the source tree has no such scene";
}

// A soak longer than a run can count is refused with the reason, up to the last frame that fits.
TEST(Options, ASoakOfMoreFramesThanARunCanCountIsRefused) {
  std::string error;
  EXPECT_FALSE(parse_options({"--headless", "--monkey", "10", "--dt", "0.000000001"}, error));
  EXPECT_EQ(error,
            "--monkey 10 at a frame time of 1e-09 s is 1e+10 frames, more than the "
            "2147483647 a run can count; give fewer seconds or a longer --dt");
  // About 2.0e9 frames fit, 2.5e9 do not.
  EXPECT_TRUE(parse_options({"--headless", "--monkey", "1000000", "--dt", "0.0005"}, error))
      << error;
  EXPECT_FALSE(parse_options({"--headless", "--monkey", "1000000", "--dt", "0.0004"}, error));
  EXPECT_NE(error.find("frames, more than the 2147483647 a run can count"), std::string::npos)
      << error;
}

TEST(Options, ParsesTheCommandLine) {
  std::string error;
  auto o = parse_options(
      {"--headless", "--scene", "city", "--frames", "10", "--dt", "0.02", "--seed", "7", "--trace",
       "t", "--watch", "A:b.c", "D:e.f", "--mobile", "--skip-intro", "--pace", "60"},
      error);
  ASSERT_TRUE(o) << error;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->scene, "city");
  EXPECT_EQ(o->frames, 10);
  EXPECT_FLOAT_EQ(o->dt, 0.02f);
  EXPECT_EQ(o->seed, 7u);
  EXPECT_EQ(o->watches, (std::vector<std::string>{"A:b.c", "D:e.f"}));
  EXPECT_TRUE(o->mobile);
  EXPECT_TRUE(o->skip_intro);
  EXPECT_EQ(o->pace, 60);
  EXPECT_FALSE(parse_options({"--headless"}, error)->skip_intro);
  EXPECT_EQ(parse_options({"--headless"}, error)->pace, -1);
  EXPECT_EQ(parse_options({"--pace", "0"}, error)->pace, 0);
  EXPECT_EQ(parse_options({"--headless"}, error)->width, 1280);
  EXPECT_EQ(parse_options({"--headless"}, error)->height, 720);
  auto sized = parse_options({"--size", "720x540"}, error);
  ASSERT_TRUE(sized) << error;
  EXPECT_EQ(sized->width, 720);
  EXPECT_EQ(sized->height, 540);
  EXPECT_FALSE(parse_options({"--headless"}, error)->profile);
  EXPECT_FALSE(parse_options({"--headless"}, error)->fixed_resolution);
  EXPECT_TRUE(parse_options({"--fixed-resolution"}, error)->fixed_resolution);
  EXPECT_EQ(parse_options({"--assets", "/opt/game"}, error)->assets, "/opt/game");
  const auto later = parse_options({"--profile-after", "3000"}, error);
  ASSERT_TRUE(later) << error;
  EXPECT_TRUE(later->profile);
  EXPECT_EQ(later->profile_after, 3000);
  for (auto bad : std::vector<std::vector<std::string>>{{"--dt", "0"},
                                                        {"--scene", "a", "--scene-file", "b"},
                                                        {"--watch", "a:b.c"},
                                                        {"--headless", "--screenshot", "x.png"},
                                                        {"--pace", "-1"},
                                                        {"--pace", "1001"},
                                                        {"--pace", "fast"},
                                                        {"--size", "720"},
                                                        {"--size", "720x"},
                                                        {"--size", "15x540"},
                                                        {"--size", "720x8193"},
                                                        {"--size", "720x540x2"},
                                                        {"--profile-after", "-1"},
                                                        {"--profile-after", "soon"},
                                                        {"--assets"},
                                                        {"--frames", "2147483648"},
                                                        {"--what"}}) {
    EXPECT_FALSE(parse_options(bad, error)) << bad[0];
  }
}

}  // namespace
}  // namespace fr

namespace fr {
namespace {

// A session played in a window under the virtual display, at the real frame times of the
// machine, recorded, then replayed headless from the recording alone: the same trace, frame by
// frame, and the same end state.
TEST_F(Cli, AWindowedRecordingReplaysHeadlessToTheSameTrace) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
  const std::string script = write("script.json", R"({"events": [
      {"t": 0.1, "axis": "Vertical", "value": 1}, {"t": 0.3, "hold": "Run"},
      {"t": 0.5, "mouse": [40, -6]}, {"t": 0.6, "mouse": [-25, 3]},
      {"t": 0.9, "press": "Jump"}, {"t": 1.0, "key_hold": "D"}, {"t": 1.2, "release": "Run"}]})");
  const std::string watches =
      " --watch Player:transform.position Player:PlayerController.moveDir"
      " Player:PlayerController.isJumping Player:animator.1.current CameraRig:transform.euler";
  const std::string live = (dir / "live.jsonl").string(), replay = (dir / "replay.jsonl").string();
  const std::string recording = (dir / "rec.json").string();
  const std::string windowed =
      "cd " + std::string(FREERUN_SOURCE_DIR) + " && ALSOFT_DRIVERS=null " + FREERUN_BINARY +
      " --scene city --frames 90 --seed 4 --data-dir " + (dir / "data1").string() + " --input " +
      script + " --record " + recording + " --trace " + live + watches + " >/dev/null 2>" +
      (dir / "err.txt").string();
  ASSERT_EQ(std::system(windowed.c_str()), 0)
      << read_text_file((dir / "err.txt").string()).value_or("");
  const nlohmann::json rec = nlohmann::json::parse(read_text_file(recording).value_or("{}"));
  EXPECT_EQ(rec["seed"], 4);
  EXPECT_EQ(rec["frames"], 90);
  // No --seed, --dt or --frames: the recording brings them.
  Result r = run("--scene city --input " + recording + " --trace " + replay + watches);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto a = same_traces(live, replay, 90);
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a.front()["values"]["Player:transform.position"],
            a.back()["values"]["Player:transform.position"]);
}

// The step-up's variant comes from a counter in the settings store: a recording carries the
// store as the run began and a replay plays from it, never from (or onto) the settings file of
// the data folder it is given, so a machine whose store holds another counter replays the same.
TEST_F(Cli, ARecordingCarriesTheStoredGameStateAndAReplayLeavesTheSettingsFileAlone) {
  auto data = [&](const std::string& name, int stepInt) {
    fs::create_directories(dir / name);
    const std::string path = (dir / name / "settings.json").string();
    std::ofstream(path) << "{\"stepInt\": " << stepInt << "}";
    return path;
  };
  const std::string recorded = data("recorded", 1), other = data("other", 0);
  const std::string route = std::string(FREERUN_SOURCE_DIR) + "/tests/web/route_city.json";
  const std::string recording = (dir / "rec.json").string();
  const std::string live = (dir / "live.jsonl").string(), replay = (dir / "replay.jsonl").string();
  const std::string watch = " --watch Player:animator.1.current Player:transform.position";
  Result r = run("--data-dir " + (dir / "recorded").string() +
                 " --scene city --skip-intro --frames 200 --input " + route + " --record " +
                 recording + " --trace " + live + watch);
  ASSERT_EQ(r.code, 0) << r.err;
  const nlohmann::json rec = nlohmann::json::parse(read_text_file(recording).value_or("{}"));
  EXPECT_EQ(rec.value("store", nlohmann::json()), nlohmann::json::parse(R"({"stepInt": 1})"));
  EXPECT_NE(read_text_file(live).value_or("").find("StepUp_3"), std::string::npos)
      << "the route steps up, with the variant a stored 1 gives";

  const auto before = read_text_file(other);
  r = run("--data-dir " + (dir / "other").string() + " --scene city --input " + recording +
          " --trace " + replay + watch);
  ASSERT_EQ(r.code, 0) << r.err;
  same_traces(live, replay, 200);
  EXPECT_EQ(read_text_file(other), before);
  EXPECT_EQ(list_files((dir / "other").string(), "*"), std::vector<std::string>{other});
}

// A store in a recording holds whole numbers by key, like the settings file; anything else is
// refused, naming the file.
TEST_F(Cli, ARecordingWhoseStoreIsNoStoreIsRefused) {
  const std::string good =
      write("good.json", R"({"store": {"stepInt": -3, "bloom": 0}, "events": []})");
  EXPECT_EQ(run("--scene sample --frames 1 --input " + good).code, 0);
  for (const char* store :
       {"[1]", "{\"stepInt\": 1.5}", "{\"stepInt\": \"1\"}", "{\"stepInt\": 4294967296}"}) {
    const std::string recording =
        write("rec.json", std::string(R"({"store": )") + store + R"(, "events": []})");
    Result r = run("--scene sample --frames 1 --input " + recording);
    EXPECT_NE(r.code, 0) << store;
    EXPECT_NE(r.err.find("rec.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"store\""), std::string::npos) << r.err;
  }
}

// Replaying a recording with another seed, frame time or phone setting is refused, naming the
// file and what differs.
TEST_F(Cli, ARecordingReplayedWithOtherSettingsIsRefused) {
  // Events here are placed by frame number instead of seconds.
  const std::string recording = write("rec.json", R"({"seed": 9, "mobile": false,
      "skip_intro": false, "frames": 3,
      "dt": 0.02, "events": [{"frame": 2, "press": "Jump"}]})");
  struct Case {
    std::string args, says;
  };
  // The seed case expects the recorded 9 in the message, not the 8 that was passed.
  const Case cases[] = {{"--seed 8", "--seed 9"},
                        {"--dt 0.01", "--dt"},
                        {"--mobile", "--mobile"},
                        {"--skip-intro", "--skip-intro"}};
  for (const Case& c : cases) {
    Result r = run("--scene sample --input " + recording + " " + c.args);
    EXPECT_NE(r.code, 0) << c.args;
    EXPECT_NE(r.err.find("rec.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // Repeating the recorded values is accepted, so it is the difference that is refused and not the
  // mere presence of the options.
  EXPECT_EQ(run("--scene sample --input " + recording + " --seed 9 --dt 0.02").code, 0);
}

}  // namespace
}  // namespace fr

namespace fr {
namespace {

// The shell's file size limit (in 512-byte blocks) makes every write past it fail, as a full disk
// would; the signal that would end the program is ignored, so the writes fail instead.
constexpr const char* kTwoKilobytes = "trap '' XFSZ; ulimit -f 4;";

// An output that is a device, a pipe, a folder or a link to one of those is refused before the
// run, naming the path, and nothing is put in its place. The nodes are made in the test's own
// folder (the device, a full device that swallows nothing, only as root).
TEST_F(Cli, AnOutputThatIsNoRegularFileIsRefusedAndLeftAsItWas) {
  const std::string pipe = (dir / "pipe").string(), folder = (dir / "folder").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directory(folder);
  fs::create_symlink("pipe", dir / "link_to_pipe");
  std::vector<std::string> nodes = {pipe, folder, (dir / "link_to_pipe").string()};
  const std::string device = (dir / "full").string();
  const bool root = ::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
  if (root) nodes.push_back(device);
  for (const std::string& node : nodes) {
    const auto kind = fs::symlink_status(node).type();
    for (const std::string& output :
         {"--record " + node, "--trace " + node + " --watch Crate:Blinker.switches"}) {
      Result r = run("--scene sample --frames 3 " + output);
      EXPECT_EQ(r.code, 1) << output;
      EXPECT_NE(r.err.find("cannot write " + node + ": is a"), std::string::npos) << r.err;
      EXPECT_EQ(fs::symlink_status(node).type(), kind) << output;
    }
    // A screenshot's path is checked before a window opens.
    Result r = run("--scene sample --frames 3 --screenshot " + node, "", "");
    EXPECT_NE(r.err.find("cannot write " + node + ": is a"), std::string::npos) << r.err;
  }
  if (!root) GTEST_SKIP() << "device nodes are made only as root; the rest held";
}

TEST_F(Cli, ARecordThroughALinkReplacesTheFileItLeadsTo) {
  const std::string target = write("target.json", "old");
  fs::create_symlink("target.json", dir / "link.json");
  ASSERT_EQ(run("--scene sample --frames 3 --record " + (dir / "link.json").string()).code, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_EQ(nlohmann::json::parse(read(target))["frames"], 3);
}

// A trace or a recording that cannot be written to its end fails the run, naming the file.
TEST_F(Cli, AnOutputThatCannotBeWrittenFailsTheRun) {
  const std::string t = (dir / "t.jsonl").string(), rec = (dir / "rec.json").string();
  std::string events;  // a mouse move in each of 100 frames: a recording of about 3 kB
  for (int frame = 1; frame <= 100; ++frame)
    events += (frame > 1 ? ", " : "") + std::string("{\"frame\": ") + std::to_string(frame) +
              ", \"mouse\": [1, 0]}";
  const std::string script = write("look.json", "{\"events\": [" + events + "]}");
  struct Case {
    std::string args, says;
  };
  const Case cases[] = {
      {"--trace " + t + " --watch Lamp/Bulb:transform.position",
       "could not write the trace file " + t},
      {"--input " + script + " --record " + rec, "could not write the recording " + rec}};
  for (const Case& c : cases) {
    Result r = run("--scene sample --frames 200 " + c.args, kTwoKilobytes);
    EXPECT_EQ(r.code, 1) << c.args;
    EXPECT_NE(r.err.find(c.says + ": File too large"), std::string::npos) << r.err;
    EXPECT_EQ(run("--scene sample --frames 200 " + c.args).code, 0) << "without the limit";
  }
}

TEST_F(Cli, AScreenshotThatCannotBeWrittenFailsTheRun) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
  const std::string shot = (dir / "shot.png").string();
  Result r = run("--scene sample --frames 2 --screenshot " + shot, kTwoKilobytes, "");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot write the screenshot " + shot + ": File too large"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(shot));
}

}  // namespace
}  // namespace fr

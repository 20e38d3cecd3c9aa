#include <gtest/gtest.h>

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

struct Result {
  int code;
  std::string err;
  std::string out;
};

// Runs the real freerun binary from the source folder.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("freerun_cli_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  Result run(const std::string& args) {
    std::string err = (dir / "stderr.txt").string();
    std::string out = (dir / "stdout.txt").string();
    std::string cmd = "cd " + std::string(FREERUN_SOURCE_DIR) + " && ALSOFT_DRIVERS=null " +
                      FREERUN_BINARY + " --headless --data-dir " + (dir / "data").string() + " " +
                      args + " >" + out + " 2>" + err;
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
    int frame = line["frame"];
    bool lit = line["values"]["Lamp:Blinker.lit"];
    int switches = line["values"]["Lamp:Blinker.switches"];
    int expected = frame >= 91 ? 3 : frame >= 61 ? 2 : frame >= 31 ? 1 : 0;
    EXPECT_EQ(switches, expected) << "frame " << frame;
    EXPECT_EQ(lit, expected % 2 == 1) << "frame " << frame;
  }
  EXPECT_EQ(lines[0]["values"]["Lamp/Bulb:transform.position"],
            nlohmann::json::parse("[0.0, 2.799999952316284, 0.0]"));
}

TEST_F(Cli, SettingsWrittenInOneRunAreReadInTheNext) {
  std::string t = (dir / "t.jsonl").string();
  ASSERT_EQ(run("--scene sample --frames 80").code, 0);  // the crate switches once (1.25 s)
  ASSERT_EQ(run("--scene sample --frames 1 --trace " + t + " --watch Crate:Blinker.switches").code,
            0);
  EXPECT_EQ(trace(t).at(0)["values"]["Crate:Blinker.switches"], 1);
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
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "settings.json") << "{\"crateSwitches\": 4";
  Result r = run("--scene sample --frames 1");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "data" / "settings.json.damaged"));
  size_t first = r.err.find("warning");
  ASSERT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("warning", first + 1), std::string::npos) << r.err;
}

// A player's start: no scene named opens the menu; a tap on Start fades the menu and its music
// out, fades a loading screen in, and the city follows with its player.
TEST_F(Cli, WithoutASceneTheMenuOpensAndStartReachesTheCity) {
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
  int faded = -1, shown = -1, city = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const nlohmann::json& v = lines[i]["values"];
    if (faded < 0 && v[menu].is_number() && v[menu].get<float>() < 0.015f) faded = int(i);
    for (const std::string& screen : {spinner, bars}) {
      if (shown < 0 && v[screen].is_number() && v[screen].get<float>() == 1.0f) shown = int(i);
    }
    if (city < 0 && v[player].is_array()) city = int(i);
    if (faded < 0 && v[menu].is_number()) {
      EXPECT_EQ(v[music], v[menu]) << i;
    }
  }
  EXPECT_EQ(lines[0]["values"][menu], 1.0);
  EXPECT_TRUE(lines[0]["values"][player].is_null());
  ASSERT_GT(faded, 30) << "the menu faded before the tap";
  ASSERT_GT(shown, faded);
  ASSERT_GT(city, shown);
  EXPECT_TRUE(lines[size_t(city)]["values"][menu].is_null()) << "the menu is gone";
}

struct BadRun {
  const char* name;
  const char* file_text;  // written as bad.json when set
  const char* args;
  std::vector<std::string> says;
};

class CliErrors : public Cli, public ::testing::WithParamInterface<BadRun> {};

TEST_P(CliErrors, ExitNonZeroAndSayWhy) {
  std::string args = GetParam().args;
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
               "--scene sample --frames 1 --trace /dev/null --watch Lamp:Blinker.colour",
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
               "--scene sample --frames 1 --record /nonexistent-folder/rec.json",
               {"cannot write /nonexistent-folder/rec.json"}},
        BadRun{"trace_into_a_folder",
               nullptr,
               "--scene sample --frames 1 --trace /tmp --watch Crate:Blinker.switches",
               {"cannot write /tmp"}},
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
  const auto a = trace(live), b = trace(replay);
  ASSERT_EQ(a.size(), 90u);
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i)
    ASSERT_EQ(b[i], a[i]) << "frame " << i + 1;
  EXPECT_NE(a.front()["values"]["Player:transform.position"],
            a.back()["values"]["Player:transform.position"]);
}

// Replaying a recording with another seed, frame time or phone setting is refused, naming the
// file and what differs.
TEST_F(Cli, ARecordingReplayedWithOtherSettingsIsRefused) {
  const std::string recording = write("rec.json", R"({"seed": 9, "mobile": false,
      "skip_intro": false, "frames": 3,
      "dt": 0.02, "events": [{"frame": 2, "press": "Jump"}]})");
  struct Case {
    std::string args, says;
  };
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
  EXPECT_EQ(run("--scene sample --input " + recording + " --seed 9 --dt 0.02").code, 0);
}

}  // namespace
}  // namespace fr

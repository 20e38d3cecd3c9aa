// The command line of freerun.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace fr {

// The most frames one run plays (its frame counter is an int).
constexpr int kMaxFrames = std::numeric_limits<int>::max();

struct Options {
  std::string scene;       // --scene NAME
  std::string scene_file;  // --scene-file PATH
  bool headless = false;
  int frames = -1;  // -1: until quit (a window) or 1 frame (headless without --frames)
  float dt = 1.0f / 60.0f;
  bool dt_given = false;  // --dt was on the command line
  uint64_t seed = 1;
  bool seed_given = false;
  std::string data_dir;
  std::string assets;  // --assets DIR
  std::string input_file;
  std::string record_file;
  std::string pilot_file;  // --pilot PLAN: the autopilot flies the plan, then the run ends
  std::string tour_file;   // --tour FILE: plays a tour and checks its checkpoints
  bool demo = false;       // --demo: the attract mode (the city tour) from the start
  std::string trace_file;
  std::vector<std::string> watches;
  std::string screenshot;
  bool mobile = false;
  bool skip_intro = false;
  std::string trial;  // --trial NAME: the city starts on that time-trial route
  double monkey = 0;       // --monkey SECONDS: a soak of random play for that much game time
  bool profile = false;    // --profile: print the engine's time per frame at the end
  int profile_after = 60;  // --profile-after N: the frames the profile leaves out first
  int pace = -1;           // --pace N: frames a second (0: back to back); -1: the loop's own pace
  int width = 1280, height = 720;  // --size WxH: the window's (or the headless screen's) pixels
  float dpi = 0;                   // --dpi N; 0: the display's own
  bool fixed_resolution = false;   // --fixed-resolution: no dynamic resolution
  bool help = false;
  bool schema = false;  // --schema: print the scene files' JSON Schema
};

// Parses argv; on a bad command line returns nothing and sets error.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

const char* usage();

}  // namespace fr

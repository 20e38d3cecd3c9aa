// Plays the city as it ships, headless, through the freerun executable: the player placed at a
// start, scripted input and a trace of chosen values, one JSON object of values per frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/math.h"
#include "tests/engine/temp_dir.h"

namespace game::test {

struct CityRun {
  fr::Vec3 start{0, 0, 0};
  nlohmann::json events = nlohmann::json::array();  // scripted input events
  int frames = 0;
  std::vector<std::string> watches;  // "object path:component.field"
  std::string input_file;            // or a scripted input file of the source tree, when set
};

inline nlohmann::json ShippedCity() {
  std::ifstream in(std::string(FREERUN_SOURCE_DIR) + "/assets/scenes/city.json");
  return nlohmann::json::parse(in);
}

// Fails the test and returns what there is when the game does not run to the end.
inline std::vector<nlohmann::json> PlayCity(const CityRun& run) {
  fr::testing_support::TempDir dir;
  std::vector<nlohmann::json> frames;
  nlohmann::json city = ShippedCity();
  bool placed = false;
  for (nlohmann::json& o : city["objects"]) {
    if (o.value("name", "") != "Player") continue;
    o["position"] = {run.start.x, run.start.y, run.start.z};
    placed = true;
  }
  if (!placed) {
    ADD_FAILURE() << "the city has no Player";
    return frames;
  }
  std::ofstream(dir.file("city.json")) << city.dump();
  std::string input = dir.file("input.json");
  if (run.input_file.empty()) {
    std::ofstream(input) << nlohmann::json{{"events", run.events}}.dump();
  } else {
    input = std::string(FREERUN_SOURCE_DIR) + "/" + run.input_file;
  }
  std::string watch;
  for (const std::string& w : run.watches)
    watch += " '" + w + "'";
  const std::string trace = dir.file("trace.jsonl");
  const std::string cmd = "cd '" + std::string(FREERUN_SOURCE_DIR) + "' && '" + FREERUN_BINARY +
                          "' --headless --skip-intro --seed 1 --frames " +
                          std::to_string(run.frames) + " --scene-file '" + dir.file("city.json") +
                          "' --data-dir '" + dir.file("data") + "' --input '" + input +
                          "' --trace '" + trace + "' --watch" + watch + " > '" +
                          dir.file("out.txt") + "' 2>&1";
  if (std::system(cmd.c_str()) != 0) {
    ADD_FAILURE() << fr::read_text_file(dir.file("out.txt")).value_or("freerun failed");
    return frames;
  }
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);)
    frames.push_back(nlohmann::json::parse(line)["values"]);
  EXPECT_EQ(static_cast<int>(frames.size()), run.frames);
  return frames;
}

// A traced state name or tag; "" for none.
inline std::string Name(const nlohmann::json& v) {
  return v.is_string() ? v.get<std::string>() : std::string();
}

inline fr::Vec3 Position(const nlohmann::json& v) {
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

}  // namespace game::test

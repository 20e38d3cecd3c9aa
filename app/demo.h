// The attract mode: the city tour played by itself. `--demo` starts it at once; the menu starts it
// after 45 s without input. Any key, click, touch or button ends it and returns to the menu, and so
// does the tour's end. While it plays, the HUD shows its "DEMO" mark (/HUD/DemoLabel).
// The tour plays as its recording was made, as a replay of it headless does: the city on a fresh
// clock, and a settings store in memory that holds the recording's values and the player's own
// choices of how the game looks and feels (so the moves' memory of their last variants is the
// recording's, not the player's); the player's store comes back when the tour ends.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/input/scripted_input.h"
#include "platform/world.h"

namespace fr {

class DemoMode : public Service {
 public:
  static constexpr double kIdleStart = 45;  // seconds of the menu without input
  static constexpr const char* kTour = "tours/city.json";

  // `tour`: the tour's recording (the --input format). Throws std::runtime_error naming the file
  // when it is not a recording.
  DemoMode(World& w, nlohmann::json tour, const std::string& file, bool start_now);
  ~DemoMode() override;
  DemoMode(const DemoMode&) = delete;
  DemoMode& operator=(const DemoMode&) = delete;

  void sample_input(World& w) override;
  bool playing() const { return playing_; }
  // The frame time the tour was recorded at, while it plays (the demo plays it at that time).
  std::optional<float> frame_time() const;

 private:
  void start(World& w);
  void stop(World& w);

  World& world_;
  nlohmann::json tour_;
  std::string file_;
  RecordedRun run_;
  std::optional<ScriptedInput> script_;
  std::unique_ptr<Settings> players_store_;  // put aside while the tour plays
  bool pending_start_;
  bool playing_ = false;
  bool feeding_ = false;  // the tour, not a player, feeds the input
  bool heard_ = false;    // a player pressed something since the last frame
  bool skip_intro_ = false;
  double idle_ = 0;
  uint64_t frame_ = 0;  // of the tour
  double time_ = 0;     // of the tour
};

}  // namespace fr

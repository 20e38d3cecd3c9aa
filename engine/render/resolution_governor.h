// Dynamic resolution: the share of each side of the render resolution that is drawn, chosen from
// the frame times it is told. While frames stay over the budget of the frame rate aimed at it
// steps the share down, a tenth at a time; while they hold the rate it steps back up, never past
// the whole resolution (the menu's setting stays the ceiling). The bands between the two, and a
// wait that doubles after each step up that had to be taken back, keep it from flickering
// between two steps. It reads no clock: the same frame times give the same steps.
#pragma once

#include <vector>

namespace fr {

class ResolutionGovernor {
 public:
  struct Rules {
    // Seconds of frames for each verdict, which reads their median: a frame or two of a stall
    // (a scene loading, a page coming back from hiding) do not count, a slow device's do.
    float window = 0.5f;
    float over = 1.2f;           // a median above budget x over steps down
    float holds = 1.05f;         // a median at most budget x holds counts as holding the rate
    float raise_after = 2.0f;    // seconds of held rate before a step up is tried
    float longest_wait = 32.0f;  // the most the wait grows to after steps up that failed
    int lowest = 5;              // in tenths: never below half of each side
  };

  ResolutionGovernor() = default;
  explicit ResolutionGovernor(const Rules& rules) : rules_(rules) {}

  // One frame: its real duration and the frame rate aimed at (<= 0: none, the whole resolution).
  void frame(float seconds, int target_rate);

  float scale() const { return static_cast<float>(tenths_) / 10; }
  int tenths() const { return tenths_; }
  // Seconds of held rate the next step up waits for.
  float wait() const { return wait_; }

 private:
  void verdict(float median, float budget, float window);

  Rules rules_;
  int tenths_ = 10;
  float window_time_ = 0;
  std::vector<float> window_frames_;
  float held_ = 0;  // seconds of windows in a row that held the rate
  float wait_ = rules_.raise_after;
  float since_raise_ = -1;  // seconds since a step up still on trial; < 0: none
};

}  // namespace fr

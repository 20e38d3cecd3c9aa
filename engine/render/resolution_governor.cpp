#include "engine/render/resolution_governor.h"

#include <algorithm>

namespace fr {

void ResolutionGovernor::frame(float seconds, int target_rate) {
  if (target_rate <= 0) {
    *this = ResolutionGovernor(rules_);
    return;
  }
  if (!(seconds > 0) || seconds > rules_.stall) return;
  window_time_ += seconds;
  ++window_frames_;
  if (since_raise_ >= 0) since_raise_ += seconds;
  if (window_time_ < rules_.window) return;
  const float mean = window_time_ / static_cast<float>(window_frames_);
  const float window = window_time_;
  window_time_ = 0;
  window_frames_ = 0;
  verdict(mean, 1.0f / static_cast<float>(target_rate), window);
}

void ResolutionGovernor::verdict(float mean, float budget, float window) {
  // A step up is on trial until it has held for as long as it waited; failing the trial makes
  // the next try wait twice as long, passing it brings the wait back to the first.
  const float trial = rules_.raise_after;
  if (mean > budget * rules_.over) {
    held_ = 0;
    if (tenths_ > rules_.lowest) --tenths_;
    if (since_raise_ >= 0 && since_raise_ <= trial + window) {
      wait_ = std::min(wait_ * 2, rules_.longest_wait);
    }
    since_raise_ = -1;
    return;
  }
  if (since_raise_ > trial) {
    wait_ = rules_.raise_after;
    since_raise_ = -1;
  }
  if (mean > budget * rules_.holds) {
    held_ = 0;  // between the bands: stay
    return;
  }
  held_ += window;
  if (held_ >= wait_ && tenths_ < 10) {
    ++tenths_;
    held_ = 0;
    since_raise_ = 0;
  }
}

}  // namespace fr

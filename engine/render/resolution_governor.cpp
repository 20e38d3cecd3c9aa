#include "engine/render/resolution_governor.h"

#include <algorithm>

namespace fr {

void ResolutionGovernor::frame(float seconds, int target_rate) {
  if (target_rate <= 0) {
    *this = ResolutionGovernor(rules_);
    return;
  }
  if (!(seconds > 0)) return;
  window_time_ += seconds;
  window_frames_.push_back(seconds);
  if (since_raise_ >= 0) since_raise_ += seconds;
  if (window_time_ < rules_.window) return;
  const auto middle = window_frames_.begin() + static_cast<long>((window_frames_.size() - 1) / 2);
  std::nth_element(window_frames_.begin(), middle, window_frames_.end());
  const float median = *middle;
  const float window = window_time_;
  window_time_ = 0;
  window_frames_.clear();
  verdict(median, 1.0f / static_cast<float>(target_rate), window);
}

void ResolutionGovernor::verdict(float median, float budget, float window) {
  // A step up is on trial until it has held for as long as it waited; failing the trial makes
  // the next try wait twice as long, passing it brings the wait back to the first.
  const float trial = rules_.raise_after;
  if (median > budget * rules_.over) {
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
  if (median > budget * rules_.holds) {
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

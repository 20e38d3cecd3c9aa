// The decay factor of the critically damped spring that smooth_damp steps, for x = omega * dt
// (a cubic fit of exp(-x) that stays stable for large steps).
#pragma once

namespace fr {

inline float spring_decay(float x) {
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

}  // namespace fr

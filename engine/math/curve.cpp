/*
 * Evaluates keyframed curves as cubic Hermite segments. Outside the keys the first or last value
 * holds, and an empty curve gives 0. Evaluation trusts that keys are finite and strictly
 * increasing in time; problem() describes the first key that breaks this, or returns an empty
 * string.
 */
#include "platform/curve.h"

#include <cmath>

namespace fr {

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

float AnimationCurve::evaluate(float t) const {
  if (keys.empty()) return 0;
  // The negated comparison also catches a NaN t, which would otherwise reach the search.
  if (!(t > keys.front().time)) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  size_t i = 1;
  while (keys[i].time < t)
    ++i;
  const Keyframe& a = keys[i - 1];
  const Keyframe& b = keys[i];
  const float span = b.time - a.time;
  const float s = (t - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Tangents are slopes per unit of time, so span scales them to the segment.
  return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.out_tangent +
         (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.in_tangent;
}

std::string AnimationCurve::problem() const {
  for (size_t i = 0; i < keys.size(); ++i) {
    const Keyframe& k = keys[i];
    if (!std::isfinite(k.time) || !std::isfinite(k.value) || !std::isfinite(k.in_tangent) ||
        !std::isfinite(k.out_tangent)) {
      return "key " + std::to_string(i) + " holds a number that is not finite";
    }
    if (i > 0 && !(k.time > keys[i - 1].time)) {
      return "key " + std::to_string(i) + " does not come after key " + std::to_string(i - 1);
    }
  }
  return {};
}

}  // namespace fr

// A curve of keyframes with tangents (cubic Hermite between neighbouring keys), as scene files
// give it: [{"time": 0, "value": 0, "inTangent": 1, "outTangent": 1}, ...]. Before the first key
// it holds the first value, after the last key the last value.
#pragma once

#include <string>
#include <vector>

namespace fr {

struct Keyframe {
  float time = 0;
  float value = 0;
  float in_tangent = 0;   // slope arriving at the key
  float out_tangent = 0;  // slope leaving the key
  bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}
  // The straight line from (t0, v0) to (t1, v1).
  static AnimationCurve linear(float t0, float v0, float t1, float v1);

  // 0 for a curve without keys.
  float evaluate(float t) const;
  // Empty, or what makes the keys unusable: a number that is not finite, or times that do not
  // strictly increase.
  std::string problem() const;

  std::vector<Keyframe> keys;
  bool operator==(const AnimationCurve&) const = default;
};

}  // namespace fr

// The soak player: random but plausible input on a level (sticks, buttons, touches, the camera),
// and the checks that a long session keeps: no transform ever holds a NaN or an infinity, the
// number of scene objects stays bounded, and every routine ends with its owner.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/math.h"
#include "platform/world.h"

namespace fr {

inline bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class MonkeyInput : public Service {
 public:
  explicit MonkeyInput(uint64_t seed) : random_(seed) {}
  void sample_input(World& w) override;

 private:
  void change_plan(World& w);

  Random random_;  // its own sequence, so the game's random draws are the same as in play
  double next_plan_ = 0;
  Vec2 stick{0, 0};
  bool run_ = false;
  Vec2 look_{0, 0};
  int touch_ = -1;  // the finger on the look half, -1: none
  Vec2 touch_at_{0, 0};
};

// What a soak found: empty when every check held.
class MonkeyChecks {
 public:
  explicit MonkeyChecks(const World& w);
  // Once a frame.
  std::string check(const World& w);
  // After the scene is cleared and one more frame has run.
  std::string check_after_clear(World& w) const;
  size_t most_objects() const { return most_objects_; }

 private:
  size_t limit_;
  size_t most_objects_ = 0;
};

}  // namespace fr

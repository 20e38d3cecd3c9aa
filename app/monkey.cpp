/*
 * Plays at random and watches the scene for damage. MonkeyInput feeds the input from its own
 * random source: a plan of stick, run and look holds until its time is up, while presses and
 * touches are drawn anew each frame. MonkeyChecks takes its object limit from the world it is
 * built with, so the scene has to be loaded by then; check and check_after_clear return an empty
 * text when nothing is wrong.
 */
#include "app/monkey.h"

#include <cmath>
#include <vector>

#include "engine/core/routines_scheduler.h"
#include "platform/input.h"

namespace fr {
namespace {

bool finite(Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Buttons a player reaches for, with how often a second each is pressed.
struct Press {
  const char* button;
  float per_second;
};
constexpr Press kPresses[] = {
    {"Jump", 1.2f}, {"Fight", 0.3f}, {"Drone", 0.05f}, {"Drone-Up", 0.4f}, {"Drone-Down", 0.4f},
};
constexpr const char* kEmoteKeys[] = {"J", "L", "I", "K"};

}  // namespace

void MonkeyInput::change_plan(World& w) {
  // A new intention every so often: a direction (often straight ahead), walking or running, and
  // a look turn that lasts until the next one.
  const float angle = random_.range(-3.1416f, 3.1416f);
  // About 15 % of the plans stand still, because a push of 0 also zeroes either direction below.
  const float push = random_.value() < 0.15f ? 0.0f : random_.range(0.3f, 1.0f);
  stick = random_.value() < 0.4f ? Vec2(0, push) : Vec2(std::sin(angle), std::cos(angle)) * push;
  run_ = random_.value() < 0.5f;
  look_ = random_.value() < 0.5f ? Vec2(0, 0) : Vec2(random_.range(-8, 8), random_.range(-2, 2));
  next_plan_ = w.time().time + random_.range(0.3f, 2.5f);
}

void MonkeyInput::sample_input(World& w) {
  Input& in = w.input();
  const float dt = w.time().unscaled_delta_time;
  if (w.time().time >= next_plan_) change_plan(w);
  in.set_virtual_axis("Horizontal", stick.x);
  in.set_virtual_axis("Vertical", stick.y);
  in.set_virtual_button("Run", run_);
  for (const Press& p : kPresses) {
    // The rate times the frame's length is the chance in this frame: 1.2 a second at 1/60 s gives
    // 0.02. The average rate thus stays the same at other frame times, as long as the product is
    // below 1.
    if (in.has_button(p.button) && random_.value() < p.per_second * dt) {
      in.press_virtual_button(p.button);
    }
  }
  if (random_.value() < 0.1f * dt) in.press_key(kEmoteKeys[random_.range(0, 4)]);
  in.add_mouse_delta(look_);
  // Now and then a finger drags on the right half of the screen (the camera), and taps the left.
  const Vec2 screen = in.screen_size();
  // One drag spans many frames. The frame that begins it sends no move, and a lift rate of 1.5 a
  // second makes it last about two thirds of a second.
  if (touch_ < 0 && random_.value() < 0.3f * dt) {
    touch_ = 7;
    touch_at_ = Vec2(screen.x * random_.range(0.55f, 0.95f), screen.y * random_.range(0.2f, 0.8f));
    in.touch_event(touch_, TouchPhase::began, touch_at_);
  } else if (touch_ >= 0) {
    touch_at_ += Vec2(random_.range(-12, 12), random_.range(-4, 4));
    const bool lift = random_.value() < 1.5f * dt;
    in.touch_event(touch_, lift ? TouchPhase::ended : TouchPhase::moved, touch_at_);
    if (lift) touch_ = -1;
  }
}

// The larger bound leaves a small scene room to spawn: 300 objects at the start allow 1300, and
// 2000 allow 4000.
MonkeyChecks::MonkeyChecks(const World& w)
    : limit_(std::max<size_t>(2 * w.object_count(), w.object_count() + 1000)) {}

std::string MonkeyChecks::check(const World& w) {
  const size_t n = w.object_count();
  // Taken before the limit test, so that the peak includes a count that fails.
  most_objects_ = std::max(most_objects_, n);
  if (n > limit_) {
    return std::to_string(n) + " scene objects at frame " + std::to_string(w.time().frame_count) +
           ", more than the " + std::to_string(limit_) + " allowed";
  }
  // An explicit stack instead of recursion, so a deep hierarchy does not use up the call stack.
  std::vector<const Transform*> open;
  for (const GameObject* r : w.roots())
    open.push_back(&r->transform());
  while (!open.empty()) {
    const Transform* t = open.back();
    open.pop_back();
    if (!finite(t->position()) || !finite(t->rotation()) || !finite(t->local_scale())) {
      return "a transform that is not finite: " + t->object().path() + " at frame " +
             std::to_string(w.time().frame_count);
    }
    for (const Transform* c : t->children())
      open.push_back(c);
  }
  return {};
}

std::string MonkeyChecks::check_after_clear(World& w) const {
  const size_t left = w.routines().count();
  if (left > 0) return std::to_string(left) + " routines outlived their owners";
  if (w.object_count() > 0) return std::to_string(w.object_count()) + " objects outlived the scene";
  return {};
}

}  // namespace fr

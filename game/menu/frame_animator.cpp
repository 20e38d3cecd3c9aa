/*
 * Steps a UI image through a list of sprites at a fixed interval and starts over after the last.
 * start() schedules the step by its name, so the string there must match the one declare() gives
 * to nextFrame.
 */
#include "game/menu/frame_animator.h"

#include <cmath>

#include "platform/ui.h"
#include "platform/world.h"

namespace game {

void FrameAnimator::declare(fr::Fields<FrameAnimator>& f) {
  f.field("frames", &FrameAnimator::frames)
      .field("fps", &FrameAnimator::fps)
      .state("currentFrame", &FrameAnimator::currentFrame);
  f.method("nextFrame", &FrameAnimator::nextFrame);
}

std::string FrameAnimator::validate() const {
  if (frames.empty()) return "frames: the flip-book needs at least one frame";
  for (size_t i = 0; i < frames.size(); ++i) {
    if (!frames[i]) return "frames[" + std::to_string(i) + "]: must be a picture";
  }
  // fps is the number of seconds between pictures: 0.1 shows ten a second. Written as a negated
  // comparison, the test also rejects NaN.
  if (!(fps > 0) || !std::isfinite(fps)) return "fps: the interval must be more than 0 seconds";
  if (!get_component<fr::Image>()) return "needs an Image on its own object";
  return {};
}

void FrameAnimator::start() {
  img = get_component<fr::Image>();
  invoke_repeating("nextFrame", fps, fps);
}

void FrameAnimator::nextFrame() {
  if (frames.empty()) return;
  currentFrame = currentFrame + 1;
  // With three frames the index runs 0, 1, 2, 0.
  if (currentFrame >= static_cast<int>(frames.size())) currentFrame = 0;
  if (img) img->sprite = frames[static_cast<size_t>(currentFrame)];
}

}  // namespace game

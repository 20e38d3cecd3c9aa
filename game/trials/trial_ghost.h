// The ghost of a route's best run: a second figure of the runner, drawn translucent, that shows
// the recorded run again beside the player. It replays poses (where the runner stood and what its
// animator played, sampled at a fixed rate and interpolated) rather than simulating the run's
// input again: a second simulated runner would collide, trigger guards and cost a whole mover and
// parkour probe a frame, and would drift from the recorded run as soon as anything in the city
// moved differently; a pose costs a few interpolations and cannot touch the world. The figure
// carries no collider and no behaviour besides this one. Everything that draws the ghost is here,
// so a new figure of the runner only needs this object's children to change.
#pragma once

#include <vector>

#include "platform/animation.h"
#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/trials.h"

namespace fr {
class Animator;
}

namespace game {

// Samples a runner's pose at a fixed rate from the start signal on, into a ghost track.
class GhostRecorder {
 public:
  void Begin(const fr::Animator& animator, float rate);
  // Once a frame after the runner moved: t seconds since the start signal. The root is
  // interpolated between the last frame's place and this one's to each sample's time.
  void Record(const fr::Animator& animator, const fr::Transform& root, double t);
  fr::GhostTrack& Track() { return track; }

 private:
  fr::GhostTrack track;
  double lastT = -1;
  fr::Vec3 lastPosition{0, 0, 0};
  fr::Quat lastRotation{1, 0, 0, 0};
};

// The run's place at t seconds: positions and turns interpolated between the two samples around
// t, the states of the nearer one with their times interpolated when both play the same state.
// Written into out, whose storage is reused from frame to frame.
void GhostPoseAt(const fr::GhostTrack& track, double t, fr::GhostSample& out);

class TrialGhost : public fr::Behaviour {
 public:
  static void declare(fr::Fields<TrialGhost>& f);

  void start() override;

  // Shows this track from its start (the figure appears), or hides the figure for an empty one.
  void Play(const fr::GhostTrack& track);
  void Hide();
  // Puts the figure where the run was t seconds after its start signal.
  void ShowAt(double t);

  fr::Ref<fr::Animator> figure;

  // Run-time state, traced.
  bool showing = false;

 private:
  fr::GhostTrack track;
  std::vector<std::vector<int>> remap;  // recorded state index -> this controller's, per layer
  fr::GhostSample sample;
};

}  // namespace game

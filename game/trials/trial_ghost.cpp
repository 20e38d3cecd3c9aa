/*
 * Turns a run seen at uneven frame times into evenly spaced samples, and plays them back at
 * whatever time is asked for. GhostRecorder needs Begin before Record, since the rate fixes the
 * sample times and the state names are listed there. TrialGhost copies a finished track in Play,
 * matches its states by name to those of its figure, and in ShowAt has GhostPoseAt blend a pose
 * for the figure to hold.
 */
#include "game/trials/trial_ghost.h"

#include <algorithm>
#include <cmath>

#include "platform/world.h"

namespace game {

void GhostRecorder::Begin(const fr::Animator& animator, float rate) {
  track = {};
  track.rate = rate;
  for (int l = 0; l < animator.layer_count(); ++l) {
    std::vector<std::string>& names = track.states.emplace_back();
    for (int s = 0; s < animator.state_count(l); ++s)
      names.emplace_back(animator.state_name(l, s));
  }
  // Marks that no frame has been seen, so Record takes its first frame as its own predecessor.
  lastT = -1;
}

void GhostRecorder::Record(const fr::Animator& animator, const fr::Transform& root, double t) {
  const fr::Vec3 position = root.position();
  const fr::Quat rotation = root.rotation();
  if (lastT < 0) {
    lastT = t;
    lastPosition = position;
    lastRotation = rotation;
  }
  // Sample n belongs to time n / rate, and a frame writes the samples that have come due. At rate
  // 20, a frame from 0.09 to 0.16 writes those for 0.10 and 0.15, at f of about 0.14 and 0.86. The
  // animator pose is this frame's, not blended. A full track takes no more.
  while (track.samples.size() < fr::TrialRecords::kMaxGhostSamples) {
    const double at = static_cast<double>(track.samples.size()) / track.rate;
    if (at > t + 1e-6) break;
    const float f =
        t > lastT ? static_cast<float>(std::clamp((at - lastT) / (t - lastT), 0.0, 1.0)) : 1.0f;
    fr::GhostSample& s = track.samples.emplace_back();
    s.position = fr::lerp(lastPosition, position, f);
    s.rotation = fr::slerp(lastRotation, rotation, f);
    animator.capture_pose(s.pose);
  }
  lastT = t;
  lastPosition = position;
  lastRotation = rotation;
}

void GhostPoseAt(const fr::GhostTrack& track, double t, fr::GhostSample& out) {
  if (track.samples.empty()) return;
  // At rate 20, t = 0.12 gives 2.4: samples 2 and 3 with f = 0.4. Past the end both indices are
  // the last sample, so the ghost stays there.
  const double at = std::max(t, 0.0) * track.rate;
  const size_t last = track.samples.size() - 1;
  const size_t i = std::min(static_cast<size_t>(at), last);
  const size_t j = std::min(i + 1, last);
  const float f = i == j ? 0.0f : static_cast<float>(at - static_cast<double>(i));
  const fr::GhostSample& a = track.samples[i];
  const fr::GhostSample& b = track.samples[j];
  out = f < 0.5f ? a : b;
  out.position = fr::lerp(a.position, b.position, f);
  out.rotation = fr::slerp(a.rotation, b.rotation, f);
  for (size_t l = 0;
       l < out.pose.layers.size() && l < a.pose.layers.size() && l < b.pose.layers.size(); ++l) {
    const fr::AnimatorPose::Layer& la = a.pose.layers[l];
    const fr::AnimatorPose::Layer& lb = b.pose.layers[l];
    fr::AnimatorPose::Layer& lo = out.pose.layers[l];
    // Times of different states cannot be blended; then the nearer sample's time, copied into out
    // above, stands.
    if (la.current == lb.current)
      lo.current_time = fr::lerp_unclamped(la.current_time, lb.current_time, f);
    if (la.next == lb.next && la.next >= 0) {
      lo.next_time = fr::lerp_unclamped(la.next_time, lb.next_time, f);
      lo.blend = fr::lerp(la.blend, lb.blend, f);
    }
    lo.weight = fr::lerp(la.weight, lb.weight, f);
  }
}

void TrialGhost::declare(fr::Fields<TrialGhost>& f) {
  f.field("figure", &TrialGhost::figure).state("showing", &TrialGhost::showing);
}

void TrialGhost::start() {
  // A Play that ran before this start has set showing, and its figure must stay visible.
  if (!showing) object().set_active(false);
}

void TrialGhost::Play(const fr::GhostTrack& t) {
  track = t;
  if (track.samples.empty()) {
    Hide();
    return;
  }
  object().set_active(true);
  showing = true;
  remap.clear();
  if (figure) {
    for (size_t l = 0; l < track.states.size(); ++l) {
      std::vector<int>& m = remap.emplace_back();
      // Looked up by name, as the same state may have another index in the figure's controller.
      for (const std::string& name : track.states[l])
        m.push_back(figure->state_index(static_cast<int>(l), name));
    }
  }
  ShowAt(0);
}

void TrialGhost::Hide() {
  showing = false;
  object().set_active(false);
}

void TrialGhost::ShowAt(double t) {
  if (!showing) return;
  GhostPoseAt(track, t, sample);
  transform().set_pose(sample.position, sample.rotation);
  if (!figure) return;
  for (size_t l = 0; l < sample.pose.layers.size(); ++l) {
    fr::AnimatorPose::Layer& layer = sample.pose.layers[l];
    // Indices are rewritten in place, which works because GhostPoseAt fills sample from the track
    // again on each call. An index outside the map becomes -1.
    auto mapped = [&](int s) {
      return l < remap.size() && s >= 0 && s < static_cast<int>(remap[l].size()) ? remap[l][s] : -1;
    };
    layer.current = mapped(layer.current);
    layer.next = mapped(layer.next);
  }
  figure->hold_pose(sample.pose);
}

}  // namespace game

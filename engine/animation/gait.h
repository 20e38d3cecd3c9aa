// Walking and running cycles solved for the mannequin's legs: each foot rolls from heel to toe
// on one spot of the ground while the figure covers its stride, then swings clear of the ground
// to the next spot; the hips rise and fall with the legs' reach.
#pragma once

#include <memory>
#include <string>

#include "engine/animation/clip.h"

namespace fr::anim {

// From 0 to 1 as t goes from 0 to 1, setting off and arriving with no speed and no jerk: how a
// foot travels from one spot to the next.
inline float smoother_step(float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return t * t * t * (t * (t * 6 - 15) + 10);
}

struct GaitShape {
  float stance;      // share of the cycle each foot spends on the ground
  float lift;        // how high the swinging foot rises above its path, metres
  float dip;         // how far the hips sink into each stance (a run's give), metres
  float heel_pitch;  // the toes raised as the heel strikes, degrees
  float toe_pitch;   // the heel raised as the toes push off, degrees
  float reach;       // the longest the leg may stretch, a share of thigh and shin together
  // The upper body, in degrees: arm swing, arms out from the sides, elbow bend, forward lean,
  // twist of the chest.
  float arm, arm_out, elbow, lean, twist;
};

// A cycle over which the figure travels `stride` metres: two steps, the left foot striking the
// ground a quarter into the cycle and the right foot three quarters in.
std::shared_ptr<Clip> gait_cycle(const std::string& name, const GaitShape& shape, float stride);

}  // namespace fr::anim

// Walking and running cycles solved for the mannequin's legs: each foot rolls from heel to toe
// on one spot of the ground while the figure covers its stride, then swings clear of the ground
// to the next spot; the hips rise and fall with the legs' reach.
#pragma once

#include <memory>
#include <string>

#include "engine/animation/clip.h"

namespace fr::anim {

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

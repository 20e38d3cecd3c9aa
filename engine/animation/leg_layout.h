// The mannequin's legs as the walking cycles and the foot planting see them: where the hip joints
// sit, how long the thigh and shin are, and where the sole lies below the ankle, for the 1.8 m
// figure every character of the game is built at.
#pragma once

namespace fr::anim::legs {

inline constexpr float kHipsHeight = 0.96f;  // the Hips bone above the figure's own origin
inline constexpr float kHipDrop = 0.04f;     // each hip joint below the Hips bone
inline constexpr float kHipSide = 0.1f;      // and to its side
inline constexpr float kThigh = 0.43f;       // hip joint to knee
inline constexpr float kShin = 0.42f;        // knee to ankle
inline constexpr float kSole = 0.07f;        // ankle above the sole of a flat foot
inline constexpr float kHeel = 0.06f;        // the heel's edge behind the ankle
inline constexpr float kToe = 0.18f;         // the toe's edge ahead of it

// The hip joints' height in the figure's rest pose; with straight legs the soles then rest on the
// ground.
inline constexpr float kHipHeight = kHipsHeight - kHipDrop;
static_assert(kHipHeight - kThigh - kShin - kSole > -0.001f &&
              kHipHeight - kThigh - kShin - kSole < 0.001f);

}  // namespace fr::anim::legs

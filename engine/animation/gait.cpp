#include "engine/animation/gait.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/leg_layout.h"

namespace fr::anim {
namespace {

using namespace legs;

constexpr int kKeys = 32;
// Of a foot's time on the ground: the heel alone until this share, the whole sole until the
// next, the toes alone after it.
constexpr float kHeelShare = 0.15f;
constexpr float kFlatEnd = 0.6f;

// A point of the foot (z forward, y up, from the ankle) with the foot's toes raised by pitch.
Vec2 pitched(Vec2 p, float pitch) {
  const float c = std::cos(pitch), s = std::sin(pitch);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Where one foot is at a moment of its own cycle (0: its heel strikes): the ankle in the
// figure's side view (x forward, y up from the ground) and the foot's pitch (toes up), and
// whether it is on the ground, and how far into that time.
struct FootAt {
  Vec2 ankle;
  float pitch;
  bool planted;
  float along;
};

struct Walker {
  GaitShape g;
  float stride;  // the ground covered over one cycle
  float sweep;   // how far the foot passes under the hips while it is on the ground

  FootAt stance(float s) const {
    const float flat_ankle = sweep * (0.5f - s);  // where the ankle is while the sole is flat
    FootAt f{{flat_ankle, kSole}, 0, true, s};
    if (s < kHeelShare) {
      f.pitch = g.heel_pitch * kDeg2Rad * (1 - s / kHeelShare);
      const Vec2 heel(flat_ankle - kHeel, 0);
      f.ankle = heel - pitched({-kHeel, -kSole}, f.pitch);
    } else if (s > kFlatEnd) {
      f.pitch = -g.toe_pitch * kDeg2Rad * (s - kFlatEnd) / (1 - kFlatEnd);
      const Vec2 toe(flat_ankle + kToe, 0);
      f.ankle = toe - pitched({kToe, -kSole}, f.pitch);
    }
    return f;
  }

  // From the spot the toes left to the next one, still over the ground at both ends: the figure
  // covers stride * (1 - stance) meanwhile, the foot a whole stride.
  FootAt swing(float s) const {
    const FootAt from = stance(1), to = stance(0);
    const float e = smoother_step(s);
    FootAt f = from;
    f.planted = false;
    f.along = s;
    const float behind = stride * (1 - g.stance);  // what the figure covers meanwhile
    f.ankle.x += (to.ankle.x - from.ankle.x + behind) * e - behind * s;
    // Up at once and down at the last, so the foot leaves and meets the ground over one spot.
    f.ankle.y += (to.ankle.y - from.ankle.y) * e + g.lift * std::sqrt(std::sin(kPi * s));
    f.pitch += (to.pitch - from.pitch) * e;
    return f;
  }

  // The foot whose heel strikes at `strike` of the cycle, at u.
  FootAt foot(float u, float strike) const {
    float p = u - strike;
    p -= std::floor(p);
    if (p < g.stance) return stance(p / g.stance);
    return swing((p - g.stance) / (1 - g.stance));
  }

  // The highest the hip joint may be with the ankle there, the leg at its longest.
  float hip_limit(const FootAt& f) const {
    const float longest = g.reach * (kThigh + kShin);
    const float h =
        f.ankle.y + std::sqrt(std::max(0.0f, longest * longest - f.ankle.x * f.ankle.x));
    return f.planted ? h - g.dip * std::sin(kPi * f.along) : h;
  }
};

// A minimum that bends smoothly where the two cross, never above either.
float soft_min(float a, float b) {
  constexpr float k = 0.01f;
  const float m = std::min(a, b);
  return m - k * std::log(std::exp((m - a) / k) + std::exp((m - b) / k));
}

// The leg's rotations (degrees about x: thigh, knee, foot) that put the ankle at `ankle` below a
// hip joint at height `hip`, the knee ahead of the leg, the foot at its pitch.
Vec3 leg_angles(Vec2 ankle, float hip, float pitch) {
  const float a = kThigh, b = kShin;
  const float dz = ankle.x, dy = ankle.y - hip;
  const float d = std::clamp(std::sqrt(dz * dz + dy * dy), 0.05f, (a + b) * 0.9999f);
  const float knee_inside =
      std::acos(std::clamp((a * a + b * b - d * d) / (2 * a * b), -1.0f, 1.0f));
  const float knee = kPi - knee_inside;
  const float toward = std::atan2(dz, -dy);
  const float thigh =
      toward + std::acos(std::clamp((a * a + d * d - b * b) / (2 * a * d), -1.0f, 1.0f));
  const float shin = thigh - knee;
  return Vec3(-thigh, knee, shin - pitch) * kRad2Deg;
}

Track keyed(std::string bone) {
  Track t;
  t.bone = std::move(bone);
  return t;
}

}  // namespace

std::shared_ptr<Clip> gait_cycle(const std::string& name, const GaitShape& shape, float stride) {
  const Walker walker{shape, stride, stride * shape.stance};
  auto clip = std::make_shared<Clip>();
  clip->name = name;
  const float strikes[] = {0.25f, 0.75f};  // the left foot forward a quarter into the cycle
  Track upper[2] = {keyed("LeftUpperLeg"), keyed("RightUpperLeg")};
  Track lower[2] = {keyed("LeftLowerLeg"), keyed("RightLowerLeg")};
  Track foot[2] = {keyed("LeftFoot"), keyed("RightFoot")};
  Track upper_arm[2] = {keyed("LeftUpperArm"), keyed("RightUpperArm")};
  Track lower_arm[2] = {keyed("LeftLowerArm"), keyed("RightLowerArm")};
  Track hips = keyed("Hips"), spine = keyed("Spine"), chest = keyed("Chest"), head = keyed("Head");
  for (int k = 0; k <= kKeys; ++k) {
    const float u = static_cast<float>(k) / kKeys;
    const float a = u * 2 * kPi;
    const FootAt feet[2] = {walker.foot(u, strikes[0]), walker.foot(u, strikes[1])};
    const float hip =
        std::min(kHipHeight, soft_min(walker.hip_limit(feet[0]), walker.hip_limit(feet[1])));
    for (int side = 0; side < 2; ++side) {
      const Vec3 leg = leg_angles(feet[side].ankle, hip, feet[side].pitch);
      for (Track* t : {&upper[side], &lower[side], &foot[side]})
        t->rotation_times.push_back(u);
      upper[side].rotations.push_back(euler(Vec3(leg.x, 0, 0)));
      lower[side].rotations.push_back(euler(Vec3(leg.y, 0, 0)));
      foot[side].rotations.push_back(euler(Vec3(leg.z, 0, 0)));
      // Arms swing against the legs.
      const float shift = side == 0 ? 0.0f : kPi;
      const float out = side == 0 ? -1.0f : 1.0f;
      upper_arm[side].rotation_times.push_back(u);
      upper_arm[side].rotations.push_back(
          euler(Vec3(shape.arm * std::sin(a + shift), 0, out * shape.arm_out)));
      lower_arm[side].rotation_times.push_back(u);
      lower_arm[side].rotations.push_back(euler(Vec3(-shape.elbow, 0, 0)));
    }
    hips.position_times.push_back(u);
    hips.positions.push_back(Vec3(0, hip - kHipHeight, 0));
    for (Track* t : {&spine, &chest, &head})
      t->rotation_times.push_back(u);
    spine.rotations.push_back(euler(Vec3(shape.lean * 0.6f, 0, 0)));
    chest.rotations.push_back(euler(Vec3(shape.lean * 0.4f, -shape.twist * 1.5f * std::sin(a), 0)));
    head.rotations.push_back(euler(Vec3(-shape.lean * 0.8f, 0, 0)));
  }
  for (int side = 0; side < 2; ++side) {
    for (Track* t : {&upper[side], &lower[side], &foot[side], &upper_arm[side], &lower_arm[side]})
      clip->tracks.push_back(std::move(*t));
  }
  for (Track* t : {&hips, &spine, &chest, &head})
    clip->tracks.push_back(std::move(*t));
  return clip;
}

}  // namespace fr::anim

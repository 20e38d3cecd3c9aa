#include "engine/animation/foot_planting.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/gait.h"
#include "engine/animation/leg_layout.h"
#include "platform/physics.h"

namespace fr {

void FootPlanting::declare(Fields<FootPlanting>& f) {
  f.field("plantHeight", &FootPlanting::plantHeight);
  f.field("maxStretch", &FootPlanting::maxStretch);
  f.field("stepTime", &FootPlanting::stepTime);
  f.field("stepHeight", &FootPlanting::stepHeight);
  f.field("settleTime", &FootPlanting::settleTime);
  f.state("leftHeld", &FootPlanting::leftHeld);
  f.state("rightHeld", &FootPlanting::rightHeld);
}

namespace anim {
namespace {

// How fast the feet's hold eases in and out, a share a second: no foot jumps when the figure
// leaves the ground or an action takes it over.
constexpr float kWeightRate = 8;
// How fast a held foot in the air goes back to the animation's path, metres a second.
constexpr float kAirReturn = 2.5f;
// Slower than this the figure stands still, metres a second.
constexpr float kStill = 0.05f;

Vec3 flat(Vec3 v) {
  return Vec3(v.x, 0, v.z);
}

struct Sole {
  float low;   // the lowest point's height, world
  Vec3 point;  // the lowest point of the sole, in the foot's own frame
};

// The sole of a foot at that ankle and rotation: its corners from the figure's leg layout.
Sole sole_of(Vec3 ankle, Quat rotation, float scale) {
  using namespace legs;
  const Vec3 corners[4] = {{-0.05f, -kSole, -kHeel},
                           {0.05f, -kSole, -kHeel},
                           {-0.05f, -kSole, kToe},
                           {0.05f, -kSole, kToe}};
  float low = 1e9f;
  for (const Vec3& c : corners)
    low = std::min(low, (ankle + rotate(rotation, c * scale)).y);
  Vec3 point(0);
  int n = 0;
  for (const Vec3& c : corners) {
    if ((ankle + rotate(rotation, c * scale)).y <= low + 0.003f) point += c * scale, ++n;
  }
  return {low, point / static_cast<float>(n)};
}

// Bends the leg so that the ankle reaches `target`, the knee kept in the plane it had, the foot
// kept at its world rotation.
void reach(Transform& thigh, Transform& shin, Transform& foot, Vec3 target) {
  const Quat foot_rotation = foot.rotation();
  const Vec3 hip = thigh.position(), knee = shin.position(), ankle = foot.position();
  const float a = length(knee - hip), b = length(ankle - knee);
  Vec3 to = target - hip;
  const float d =
      std::clamp(length(to), std::max(std::abs(a - b), 1e-3f) * 1.001f, (a + b) * 0.999f);
  const Vec3 u = length(to) > 1e-6f ? normalized(to) : normalized(ankle - hip);
  // Towards the knee, square to the line from hip to target.
  Vec3 side = (knee - hip) - u * dot(knee - hip, u);
  if (length(side) < 1e-5f) side = rotate(thigh.rotation(), Vec3(0, 0, 1));
  side = normalized(side - u * dot(side, u));
  const float cos_hip = std::clamp((a * a + d * d - b * b) / (2 * a * d), -1.0f, 1.0f);
  const Vec3 new_knee = hip + (u * cos_hip + side * std::sqrt(1 - cos_hip * cos_hip)) * a;
  const Vec3 new_ankle = hip + u * d;
  const Quat turn_thigh = from_to_rotation(knee - hip, new_knee - hip);
  thigh.set_rotation(turn_thigh * thigh.rotation());
  const Vec3 shin_now = rotate(turn_thigh, ankle - knee);
  shin.set_rotation(from_to_rotation(shin_now, new_ankle - new_knee) * shin.rotation());
  foot.set_rotation(foot_rotation);
}

// The animator skips a bone whose pose it wrote last time; a bone bent here must be posed anew.
void repose(AnimatorRuntime& rt, const Transform* bone) {
  for (AnimatorRuntime::Bone& b : rt.bones) {
    if (b.transform == bone) b.written_rotation = Quat(0, 0, 0, 0);
  }
}

}  // namespace

void plant_feet(FootPlanting& fp, AnimatorRuntime& posed, float dt) {
  const float overlay = posed.overlay;
  Mannequin* figure = fp.object().get_component<Mannequin>();
  if (!figure || !figure->built() || dt <= 0) return;
  Transform& root = fp.transform();
  const CharacterController* mover = fp.object().get_component<CharacterController>();
  const bool on_ground = !mover || !mover->enabled() || mover->grounded();
  const float want = on_ground ? std::clamp(1 - overlay, 0.0f, 1.0f) : 0.0f;
  fp.weight = want > fp.weight ? std::min(want, fp.weight + kWeightRate * dt)
                               : std::max(want, fp.weight - kWeightRate * dt);
  const Vec3 root_now = root.position();
  const float speed = length(flat(root_now - fp.last_root)) / dt;
  fp.last_root = root_now;
  fp.still = speed < kStill ? fp.still + dt : 0;
  const float scale = figure->height > 0 ? figure->height / 1.8f : 1.0f;
  const float ground = root_now.y;
  static const char* kLegs[2][3] = {{"LeftUpperLeg", "LeftLowerLeg", "LeftFoot"},
                                    {"RightUpperLeg", "RightLowerLeg", "RightFoot"}};
  bool stepping = fp.feet[0].step >= 0 || fp.feet[1].step >= 0;
  for (int k = 0; k < 2; ++k) {
    FootPlanting::Foot& f = fp.feet[k];
    Ref<GameObject>* leg = fp.legs[k];
    for (int b = 0; b < 3; ++b) {
      if (!leg[b]) {
        Transform* bone = figure->bone(kLegs[k][b]);
        leg[b].reset(bone ? &bone->object() : nullptr);
      }
      if (!leg[b]) return;
    }
    Transform* thigh = &leg[0]->transform();
    Transform* shin = &leg[1]->transform();
    Transform* foot = &leg[2]->transform();
    const Vec3 ankle = foot->position();
    const Quat rotation = foot->rotation();
    const Sole sole = sole_of(ankle, rotation, scale);
    const bool down = sole.low - ground <= fp.plantHeight * scale;
    if (fp.weight <= 0) {
      f = FootPlanting::Foot{};
    } else if (f.step >= 0) {
      // From the spot it left (world) to where the animation has it now.
      f.step = std::min(1.0f, f.step + dt / std::max(fp.stepTime, 1e-3f));
      f.held = flat(f.step_from - ankle) * (1 - smoother_step(f.step));
      if (f.step >= 1) f.step = -1, f.held = Vec3(0);
    } else if (down && f.seen) {
      // Whatever the animation does to the point of the sole on the ground, over the ground,
      // is undone: the foot stays on its spot.
      const Vec3 moved = (ankle + rotate(rotation, sole.point)) -
                         (f.last_ankle + rotate(f.last_rotation, sole.point));
      f.held -= flat(moved);
      const bool far = length(f.held) > fp.maxStretch * scale;
      const bool apart = fp.still >= fp.settleTime && length(f.held) > 0.03f * scale;
      // One foot steps at a time, unless the other is about to be left beyond reach.
      const bool stranded = length(f.held) > 1.5f * fp.maxStretch * scale;
      if ((far || apart) && (!stepping || stranded)) {
        f.step = 0, f.step_from = ankle + f.held, stepping = true;
      }
    } else {
      // In the air the foot goes back to the animation's path.
      const float h = length(f.held), back = kAirReturn * dt;
      f.held = h <= back ? Vec3(0) : f.held * ((h - back) / h);
    }
    f.last_ankle = ankle, f.last_rotation = rotation, f.seen = true;
    (k == 0 ? fp.leftHeld : fp.rightHeld) = length(f.held);
    if (fp.weight <= 0) continue;
    Vec3 target = ankle + f.held * fp.weight;
    // A stepping foot's lowest point rises clear of the ground and comes down again; no foot
    // goes through it.
    const float clear =
        f.step >= 0 ? fp.stepHeight * scale * std::sqrt(std::sin(kPi * f.step)) : 0.0f;
    target.y += std::max(0.0f, ground + clear - sole.low) * fp.weight;
    if (length(target - ankle) > 1e-5f) {
      reach(*thigh, *shin, *foot, target);
      for (const Transform* bone : {thigh, shin, foot})
        repose(posed, bone);
    }
  }
}

}  // namespace anim
}  // namespace fr

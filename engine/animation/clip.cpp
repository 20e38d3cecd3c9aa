/*
 * Turns clip JSON or a named procedural cycle into tracks of timed keys, and samples those tracks
 * at a normalised time. parse_clip refuses bad input by throwing, while make_cycle returns null
 * for an unknown name. Sampling finds the key segment through segment_at, then blends its two
 * keys. It relies on each channel having non-empty, increasing times and as many values as times,
 * which read_keys and the cycle builder provide.
 */
#include "engine/animation/clip.h"

#include "engine/animation/gait.h"

#include <algorithm>
#include <cmath>

#include "engine/scene_io/field_json.h"
#include "engine/scene_io/json_number.h"
#include "engine/scene_io/load_error.h"

namespace fr::anim {
namespace {

using nlohmann::json;

// The key segment holding u: index of its first key and the blend factor towards the next.
std::pair<size_t, float> segment_at(const std::vector<float>& times, float u) {
  // At or outside the end keys the blend is 0, which tells callers to use that one key and not
  // read its neighbour.
  if (u <= times.front()) return {0, 0.0f};
  if (u >= times.back()) return {times.size() - 1, 0.0f};
  // The guards above keep hi within 1..size-1, so lo is valid. With times 0, 0.25, 1 and u = 0.5,
  // hi is 2, lo is 1 and the blend is 0.25 / 0.75, about 0.33.
  size_t hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), u) - times.begin());
  size_t lo = hi - 1;
  float span = times[hi] - times[lo];
  return {lo, span > 0 ? (u - times[lo]) / span : 0.0f};
}

[[noreturn]] void fail(const std::string& file, const std::string& where,
                       const std::string& problem) {
  throw LoadError(file + ": " + where + ": " + problem);
}

// Appends one checked key at a time to both lists, so an index into times is valid in values too.
// read converts the file's Vec3 into the stored type: a quaternion for rotations, the vector
// itself for positions.
template <class Value, class Read>
void read_keys(const json& list, const std::string& file, const std::string& where,
               std::vector<float>& times, std::vector<Value>& values, Read read) {
  // An empty list must not get through, because segment_at reads the first and last time without
  // checking.
  if (!list.is_array() || list.empty())
    fail(file, where, "expected a non-empty list of [time, value]");
  for (size_t i = 0; i < list.size(); ++i) {
    const json& key = list[i];
    std::string at = where + "[" + std::to_string(i) + "]";
    if (!key.is_array() || key.size() != 2 || !key[0].is_number()) {
      fail(file, at, "expected [time, [x, y, z]], got " + json_type_name(key));
    }
    float t = key[0].get<float>();
    if (t < 0 || t > 1) fail(file, at, "key times are normalised, 0 to 1");
    // Equal times are refused as well, since they would make a segment of zero length. The first
    // key need not sit at 0, nor the last at 1.
    if (!times.empty() && t <= times.back()) fail(file, at, "key times must increase");
    const json& v = key[1];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
        !v[2].is_number()) {
      fail(file, at, "expected [x, y, z], got " + json_type_name(v));
    }
    for (const json* n : {&key[0], &v[0], &v[1], &v[2]}) {
      if (std::string problem = float_problem(*n); !problem.empty()) fail(file, at, problem);
    }
    times.push_back(t);
    values.push_back(read(Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>())));
  }
}

constexpr int kCycleKeys = 16;

// Builds a track per bone from a function of the phase angle (radians, one cycle = 2 pi).
template <class Euler>
Track sampled(std::string bone, Euler euler_at) {
  Track t;
  t.bone = std::move(bone);
  // The loop includes k = 16, giving 17 keys. The last one, at a phase of 2 pi, repeats the first
  // pose, so a looping clip closes without a jump. Key 4, for example, has u = 0.25 and phase pi /
  // 2.
  for (int k = 0; k <= kCycleKeys; ++k) {
    float u = static_cast<float>(k) / kCycleKeys;
    t.rotation_times.push_back(u);
    t.rotations.push_back(euler(euler_at(u * 2 * kPi)));
  }
  return t;
}

// Every angle is multiplied by amp, so 0 gives the rest pose. At amp 1 the upper arms swing
// between 2.5 and 5.5 degrees, mirrored by sign, and the head counters part of the chest's motion.
std::shared_ptr<Clip> idle_cycle(float amp) {
  auto clip = std::make_shared<Clip>();
  clip->name = "idle";
  auto& tr = clip->tracks;
  tr.push_back(sampled("Chest", [=](float a) { return Vec3(amp * 1.5f * std::sin(a), 0, 0); }));
  tr.push_back(sampled("Head", [=](float a) { return Vec3(-amp * 1.0f * std::sin(a), 0, 0); }));
  tr.push_back(sampled("LeftUpperArm",
                       [=](float a) { return Vec3(0, 0, -amp * (4 + 1.5f * std::sin(a))); }));
  tr.push_back(sampled("RightUpperArm",
                       [=](float a) { return Vec3(0, 0, amp * (4 + 1.5f * std::sin(a))); }));
  tr.push_back(sampled("LeftLowerArm", [=](float) { return Vec3(-amp * 8, 0, 0); }));
  tr.push_back(sampled("RightLowerArm", [=](float) { return Vec3(-amp * 8, 0, 0); }));
  return clip;
}

// Hands reach up the rungs in turn while the opposite knee lifts.
std::shared_ptr<Clip> ladder_cycle(float amp) {
  auto clip = std::make_shared<Clip>();
  clip->name = "ladder_climb";
  auto& tr = clip->tracks;
  for (int side = 0; side < 2; ++side) {
    // Half a cycle separates the sides. At phase pi / 2 and amp 1 the left upper arm is at -170
    // and the left thigh at -10, while the right ones are at -130 and -70.
    const float shift = side == 0 ? 0.0f : kPi;
    const std::string s = side == 0 ? "Left" : "Right";
    tr.push_back(sampled(s + "UpperArm", [=](float a) {
      // Only the swing scales with amp; the base angle is fixed, so amp 0 holds a still climbing
      // pose and not the rest pose.
      return Vec3(-150 - amp * 20 * std::sin(a + shift), 0, 0);
    }));
    tr.push_back(sampled(s + "LowerArm", [=](float a) {
      // The clamp keeps the elbow at -25 for the half of the cycle where the cosine is negative;
      // at amp 1 it bends to -50 at most.
      return Vec3(-25 - amp * 25 * std::max(0.0f, std::cos(a + shift)), 0, 0);
    }));
    tr.push_back(sampled(
        s + "UpperLeg", [=](float a) { return Vec3(-40 + amp * 30 * std::sin(a + shift), 0, 0); }));
    tr.push_back(sampled(s + "LowerLeg",
                         [=](float a) { return Vec3(65 - amp * 30 * std::sin(a + shift), 0, 0); }));
  }
  tr.push_back(sampled("Spine", [=](float) { return Vec3(6, 0, 0); }));
  tr.push_back(sampled("Head", [=](float) { return Vec3(-15, 0, 0); }));
  return clip;
}

// Works on a copy, so the shared gait tables keep their values. Stance, reach and the table's
// "out" column are not scaled.
GaitShape scaled(GaitShape g, float a) {
  g.lift *= a, g.dip *= a, g.heel_pitch *= a, g.toe_pitch *= a;
  g.arm *= a, g.elbow *= a, g.lean *= a, g.twist *= a;
  return g;
}

}  // namespace

Quat Track::rotation_at(float u) const {
  if (rotations.empty()) return kIdentity;
  auto [i, t] = segment_at(rotation_times, u);
  // This return also covers the last key, where i + 1 would be past the end.
  if (t <= 0) return rotations[i];
  return qlerp(rotations[i], rotations[i + 1], t);
}

Vec3 Track::position_at(float u) const {
  // A track without position keys adds no offset, so a bone may have rotation keys alone.
  if (positions.empty()) return Vec3(0);
  auto [i, t] = segment_at(position_times, u);
  if (t <= 0) return positions[i];
  return positions[i] + (positions[i + 1] - positions[i]) * t;
}

std::shared_ptr<Clip> parse_clip(const json& doc, const std::string& file) {
  if (!doc.is_object()) fail(file, "clip", "expected an object, got " + json_type_name(doc));
  // Unknown keys are errors at this level and inside each bone, so a misspelt channel cannot be
  // silently dropped.
  for (const auto& [key, value] : doc.items()) {
    if (key != "bones") fail(file, key, "unknown field");
  }
  auto bones = doc.find("bones");
  if (bones == doc.end() || !bones->is_object()) fail(file, "bones", "expected an object of bones");
  auto clip = std::make_shared<Clip>();
  clip->name = file;
  for (const auto& [bone, channels] : bones->items()) {
    std::string where = "bones." + bone;
    if (!channels.is_object()) fail(file, where, "expected an object");
    Track track;
    track.bone = bone;
    for (const auto& [key, keys] : channels.items()) {
      if (key == "rotation") {
        read_keys(keys, file, where + ".rotation", track.rotation_times, track.rotations,
                  [](Vec3 e) { return euler(e); });
      } else if (key == "position") {
        read_keys(keys, file, where + ".position", track.position_times, track.positions,
                  [](Vec3 p) { return p; });
      } else {
        fail(file, where + "." + key, "unknown field (rotation or position)");
      }
    }
    clip->tracks.push_back(std::move(track));
  }
  return clip;
}

const std::vector<std::string>& cycle_names() {
  // Keep this list in step with the names make_cycle tests; the controller loader prints it when a
  // cycle name is unknown.
  static const std::vector<std::string> names = {"idle", "walk", "jog", "sprint", "ladder_climb"};
  return names;
}

std::shared_ptr<Clip> make_cycle(std::string_view name, float amplitude, float stride) {
  // Each with the ground it covers over one cycle where the player's controller plays it: the
  // walk at 1.2 m/s over 1.1 s, the jog at 3 m/s over 0.7 s, the sprint at 6 m/s over 0.5 s.
  //                        stance lift  dip    heel toe reach  arm out elbow lean twist
  static const GaitShape walk{0.62f, 0.08f, 0, 15, 25, 0.985f, 20, 6, 15, 3, 5};
  static const GaitShape jog{0.38f, 0.1f, 0.03f, 8, 30, 0.97f, 35, 8, 70, 8, 8};
  static const GaitShape sprint{0.32f, 0.14f, 0.04f, 5, 35, 0.97f, 60, 10, 90, 15, 10};
  auto gait = [&](const char* n, const GaitShape& g, float own_stride) {
    // Amplitude scales a given stride as well as the gait's own: a walk at 0.5 covers 1.32 x 0.5 =
    // 0.66 m, and an explicit stride of 2 becomes 1 m.
    return gait_cycle(n, scaled(g, amplitude), (stride > 0 ? stride : own_stride) * amplitude);
  };
  if (name == "idle") return idle_cycle(amplitude);
  if (name == "walk") return gait("walk", walk, 1.32f);
  if (name == "jog") return gait("jog", jog, 2.1f);
  if (name == "sprint") return gait("sprint", sprint, 3.0f);
  if (name == "ladder_climb") return ladder_cycle(amplitude);
  return nullptr;
}

}  // namespace fr::anim

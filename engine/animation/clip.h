// Animation clips: keyframed bone rotations and position offsets over normalised time (0..1),
// loaded from JSON or generated as procedural cycles.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math.h"

namespace fr::anim {

// One bone's keys. Rotations are relative to the bone's rest rotation, positions are offsets
// from its rest position; both hold the first or last key outside the keyed range.
struct Track {
  std::string bone;  // a bone name, or "" for the root of the figure itself
  std::vector<float> rotation_times;
  std::vector<Quat> rotations;
  std::vector<float> position_times;
  std::vector<Vec3> positions;

  Quat rotation_at(float u) const;
  Vec3 position_at(float u) const;
};

struct Clip {
  std::string name;
  std::vector<Track> tracks;
};

// Parses a clip file; throws std::runtime_error("<file>: <where>: <problem>").
std::shared_ptr<Clip> parse_clip(const nlohmann::json& doc, const std::string& file);

// The procedural cycles: "idle", "walk", "jog", "sprint", "ladder_climb". amplitude scales every
// swing (and a gait's stride); stride is the ground a gait covers over one cycle, metres (0: the
// gait's own, as the player's controller plays it). Null for an unknown name.
std::shared_ptr<Clip> make_cycle(std::string_view name, float amplitude, float stride = 0);
const std::vector<std::string>& cycle_names();

}  // namespace fr::anim

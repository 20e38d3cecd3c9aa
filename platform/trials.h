// Time trials: routes through a level run against the clock (assets/trials/NAME.json: a start,
// checkpoint boxes in order and a finish box), and the records kept of them in the data folder:
// the best time, its splits and the ghost of that run.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation.h"
#include "platform/fields.h"
#include "platform/math.h"

namespace fr {

struct TrialBox {
  Vec3 min{0, 0, 0}, max{0, 0, 0};
  bool contains(Vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
           p.z <= max.z;
  }
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

struct TrialGate {
  std::string name;
  TrialBox box;
};

// A route file: {"title": TEXT, "start": {"position": [x, y, z], "yaw": DEGREES},
// "checkpoints": [GATE, ...], "finish": GATE}, a gate being {"name": TEXT, "box": [[x, y, z],
// [x, y, z]]} (two opposite corners, as the tour's checkpoints give them).
struct TrialRoute {
  std::string name;  // the file's name without its folder and ".json": "rooftops"
  std::string title;
  Vec3 start{0, 0, 0};
  float start_yaw = 0;  // degrees about up; 0 faces +z
  std::vector<TrialGate> checkpoints;
  TrialGate finish;
};
template <>
struct AssetKind<TrialRoute> {
  static constexpr std::string_view name = "trial";
};

// Parses a route file; throws std::runtime_error naming the file and the entry that is wrong.
TrialRoute parse_trial_route(std::string_view text, const std::string& file);

// One moment of a run as the ghost shows it again: where the runner stood and how its animator
// posed it.
struct GhostSample {
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  AnimatorPose pose;
};

// A run's ghost: the runner's pose at a fixed rate from the start signal on.
struct GhostTrack {
  float rate = 20;  // samples a second: sample i shows the run at i / rate seconds
  // Each layer's state names as the recording animator numbered them, so that a ghost plays the
  // same states after the controller gained or lost some.
  std::vector<std::vector<std::string>> states;
  std::vector<GhostSample> samples;
  float duration() const {
    return samples.empty() ? 0.0f : static_cast<float>(samples.size() - 1) / rate;
  }
};

struct TrialRecord {
  double best = 0;             // seconds; 0 while no finish of the route counted
  std::vector<double> splits;  // seconds from the start at each checkpoint of the best run
  GhostTrack ghost;
  bool empty() const { return best <= 0; }
};

// The record as it is stored, and back; nullopt when the text is no record (damaged).
std::string trial_record_text(const TrialRecord& record);
std::optional<TrialRecord> parse_trial_record(std::string_view text);

// The records of the routes, one file each in a folder of the data folder
// ("<data>/trials/NAME.json"), each replaced atomically. A file that is no record or is over
// kMaxFileBytes is set aside as a damaged settings file is (".damaged", ".damaged.2" and on) with
// one warning, and its route plays as if it had no record.
class TrialRecords {
 public:
  static constexpr size_t kMaxFileBytes = size_t{4} << 20;
  // Ten minutes at 20 a second: a longer run keeps the ghost of its first ten minutes.
  static constexpr size_t kMaxGhostSamples = 12000;

  // An empty folder keeps the records in memory only.
  explicit TrialRecords(std::string folder = {});

  // Read from its file the first time it is asked for.
  const TrialRecord& get(const std::string& route);
  // Keeps the record, its ghost cut to kMaxGhostSamples. False, with an error in the log, when
  // the file could not be written; the record then still holds for this run.
  bool put(const std::string& route, TrialRecord record);
  // "<folder>/<route>.json"; empty for a route name that is not one word of letters, digits, '-'
  // and '_', which is never looked up on disk.
  std::string file_of(const std::string& route) const;

 private:
  std::string folder_;
  std::map<std::string, TrialRecord> records_;
};

}  // namespace fr

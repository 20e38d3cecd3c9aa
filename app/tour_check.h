// The tour's checker (`--tour FILE`): plays a recorded tour and follows its checkpoints (the file
// beside it, FILE with ".checkpoints.json" for ".json"), in order, and the runner's health in
// every frame.
//
// The checkpoints file is {"subject": PATH, "end": [x, y, z], "checkpoints": [CHECKPOINT, ...]};
// a checkpoint is {"name": TEXT, "box": [[x, y, z], [x, y, z]], "watch": WATCH, and one of
// "is": VALUE, "not": VALUE, "prefix": TEXT, "above": NUMBER}: it is reached in the first frame,
// after the checkpoint before it, in which the subject (default "Player") stands in the box and
// the watched value (the trace's watch syntax) shows it. The run ends with the subject within
// 0.1 m of "end". In no frame may the runner be non-finite, sink into a collider deeper than its
// mover's skin, or hang in the air without moving up or down for more than 0.5 s; and no "limits"
// entry, {"name": TEXT, "watch": WATCH, one of the tests above, "longest": SECONDS}, may show
// for longer than its seconds at a stretch (a move that holds the runner longer than it should).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/watch_test.h"
#include "engine/trace/watch.h"
#include "platform/math.h"
#include "platform/world.h"

namespace fr {

struct Checkpoint {
  std::string name;
  std::string subject;  // whose place the box holds
  Vec3 min{0, 0, 0}, max{0, 0, 0};
  std::string watch;
  WatchTest test;
};

// "dir/city.json" -> "dir/city.checkpoints.json".
std::string checkpoints_path(const std::string& tour_file);

class TourCheck {
 public:
  // Throws std::runtime_error naming the file and the checkpoint when one is ill-formed or its
  // watch names nothing in the scene.
  TourCheck(World& w, const nlohmann::json& doc, const std::string& file);

  // Once a frame, after the frame; false once the runner broke a rule (see failure()).
  bool check(World& w);
  // After the last frame: every checkpoint reached and the end point met.
  bool passed(const World& w);
  // One line per checkpoint, reached (frame, time, position) or missed, then the end point.
  std::string report() const;
  const std::string& failure() const { return failure_; }

 private:
  std::string file_;
  std::string subject_ = "Player";
  Vec3 end_{0, 0, 0};
  std::vector<Checkpoint> checkpoints_;
  std::vector<WatchReader> readers_;
  struct Reached {
    uint64_t frame;
    double time;
    Vec3 at;
  };
  std::vector<Reached> reached_;
  struct Limit {
    std::string name;
    WatchReader reader;
    WatchTest test;
    double longest = 0;
    double since = -1;  // showing since then; -1 while not
  };
  std::vector<Limit> limits_;
  std::string failure_;
  std::string end_line_;
  // Hanging in the air: since when the runner neither touched the ground nor moved up or down.
  double hanging_since_ = -1;
  float last_y_ = 0;
  std::vector<Collider*> overlaps_;
};

}  // namespace fr

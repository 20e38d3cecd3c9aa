// The trace: one JSON line per frame with the watched values,
// {"frame": N, "t": game_time, "values": {"<watch>": value}}. A watch of an object that the
// current scene lacks reads null and is looked up again after every scene change, so one trace can
// follow a run from the menu into the game.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/trace/watch.h"

namespace fr {

class TraceWriter {
 public:
  // Throws std::runtime_error when the file cannot be written, when no watch names an object of
  // the scene, or when a watch's object lacks the value.
  TraceWriter(World& world, const std::string& path, const std::vector<std::string>& watches);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  void write_frame();

 private:
  void resolve_all();

  World& world_;
  std::FILE* file_ = nullptr;
  std::vector<std::string> watches_;
  std::vector<WatchReader> readers_;  // empty while the watch's object is not in the scene
};

}  // namespace fr

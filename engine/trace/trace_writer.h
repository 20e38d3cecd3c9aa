// The trace: one JSON line per frame with the watched values,
// {"frame": N, "t": game_time, "values": {"<watch>": value}}.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/trace/watch.h"

namespace fr {

class TraceWriter {
 public:
  // Throws std::runtime_error when the file cannot be written or a watch names nothing.
  TraceWriter(World& world, const std::string& path, const std::vector<std::string>& watches);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  void write_frame();

 private:
  World& world_;
  std::FILE* file_ = nullptr;
  std::vector<std::pair<std::string, WatchReader>> readers_;
};

}  // namespace fr

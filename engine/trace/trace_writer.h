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
  // Throws std::runtime_error when the file cannot be written (see output_problem), when no
  // watch names an object of the scene, or when a watch's object lacks the value.
  TraceWriter(World& world, const std::string& path, const std::vector<std::string>& watches);
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Both throw std::runtime_error naming the file when a write fails (a full disk, a file size
  // limit): a trace with lines missing is no trace.
  void write_frame();
  void close();  // writes what is buffered and closes the file

 private:
  void resolve_all();
  [[noreturn]] void fail(int error);

  World& world_;
  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<std::string> watches_;
  std::vector<WatchReader> readers_;  // empty while the watch's object is not in the scene
};

}  // namespace fr

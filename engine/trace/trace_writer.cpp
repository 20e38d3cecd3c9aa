#include "engine/trace/trace_writer.h"

#include <stdexcept>

namespace fr {

TraceWriter::TraceWriter(World& world, const std::string& path,
                         const std::vector<std::string>& watches)
    : world_(world) {
  for (const std::string& w : watches) readers_.emplace_back(w, resolve_watch(world, w));
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) throw std::runtime_error("cannot write the trace file " + path);
}

TraceWriter::~TraceWriter() {
  if (file_) std::fclose(file_);
}

void TraceWriter::write_frame() {
  nlohmann::json line;
  line["frame"] = world_.time().frame_count;
  line["t"] = world_.time().time;
  nlohmann::json values = nlohmann::json::object();
  for (const auto& [name, reader] : readers_) values[name] = reader();
  line["values"] = std::move(values);
  std::string text = line.dump();
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), file_);
}

}  // namespace fr

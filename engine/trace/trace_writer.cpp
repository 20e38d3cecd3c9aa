/*
 * Writes the watched values of a running world to a file, a line per frame. Watches are resolved
 * into readers held at the same index, and write_frame calls these, resolving them afresh after a
 * scene change. Call close at the end to learn of a failed last write, since the destructor drops
 * such errors.
 */
#include "engine/trace/trace_writer.h"

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"

namespace fr {

TraceWriter::TraceWriter(World& world, const std::string& path,
                         const std::vector<std::string>& watches)
    : world_(world), path_(path), watches_(watches) {
  resolve_all();
  bool any = watches_.empty();
  for (const WatchReader& r : readers_)
    any = any || static_cast<bool>(r);
  // Resolving the first watch again raises its own error. The file is opened only after this, so a
  // wrong watch leaves an existing trace untouched.
  if (!any) resolve_watch(world, watches_.front());  // throws: names nothing of this scene
  for (size_t i = 0; i < watches_.size(); ++i) {
    if (!readers_[i]) {
      log_warning("trace: \"" + watches_[i] + "\" names nothing in this scene yet; null until a " +
                  "scene has it");
    }
  }
  std::string why;
  file_ = open_output_stream(path, why);
  if (!file_) throw std::runtime_error("cannot write the trace file " + path + ": " + why);
}

TraceWriter::~TraceWriter() {
  if (file_) std::fclose(file_);
}

void TraceWriter::fail(int error) {
  if (file_) std::fclose(file_);
  // Cleared before the throw so the destructor does not close the file twice.
  file_ = nullptr;
  throw std::runtime_error("could not write the trace file " + path_ + ": " +
                           std::error_code(error ? error : EIO, std::generic_category()).message());
}

void TraceWriter::close() {
  if (!file_) return;
  errno = 0;
  const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
  // Saved because fclose may change errno.
  const int error = errno;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed) fail(written ? errno : error);
}

void TraceWriter::resolve_all() {
  readers_.clear();
  for (const std::string& w : watches_) {
    const size_t colon = w.rfind(':');
    // The last colon ends the object path. A missing object gets an empty reader, while a present
    // object without the value makes resolve_watch throw, even in mid-run.
    const bool present = colon == std::string::npos || world_.find_path(w.substr(0, colon));
    readers_.push_back(present ? resolve_watch(world_, w) : WatchReader());
  }
}

void TraceWriter::write_frame() {
  if (world_.scene_changed()) resolve_all();
  nlohmann::json line;
  line["frame"] = world_.time().frame_count;
  line["t"] = world_.time().time;
  nlohmann::json values = nlohmann::json::object();
  for (size_t i = 0; i < watches_.size(); ++i) {
    values[watches_[i]] = readers_[i] ? readers_[i]() : nlohmann::json(nullptr);
  }
  line["values"] = std::move(values);
  std::string text = line.dump();
  text += '\n';
  errno = 0;
  // fwrite may only fill the buffer, so a full disk can show up frames later or in close.
  if (!file_ || std::fwrite(text.data(), 1, text.size(), file_) != text.size() ||
      std::ferror(file_))
    fail(errno);
}

}  // namespace fr

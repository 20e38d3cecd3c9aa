// Folder listing and whole-file reads and writes.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace fr {

namespace fs = std::filesystem;

std::vector<std::string> list_files(const std::string& folder, std::string_view pattern) {
  std::vector<std::pair<std::string, std::string>> found;  // name, full path
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return {};
  for (const fs::directory_entry& entry : it) {
    std::error_code type_ec;
    if (!entry.is_regular_file(type_ec)) continue;
    std::string name = entry.path().filename().string();
    if (wildcard_match(pattern, name)) found.emplace_back(std::move(name), entry.path().string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  paths.reserve(found.size());
  for (auto& f : found)
    paths.push_back(std::move(f.second));
  return paths;
}

namespace {

template <typename Container>
std::optional<Container> read_whole(const std::string& path, size_t max_bytes, std::string* why) {
  auto refuse = [why](std::string problem) -> std::optional<Container> {
    if (why) *why = std::move(problem);
    return std::nullopt;
  };
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return refuse("no such file");
  // Only regular files: a folder or a pipe under the name is not data.
  if (!fs::is_regular_file(status)) return refuse("not a regular file");
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) return refuse("cannot be read");
  const std::string limit = "more than the " + std::to_string(max_bytes) + " allowed";
  if (size > max_bytes) return refuse("is " + std::to_string(size) + " bytes, " + limit);
  std::ifstream in(path, std::ios::binary);
  if (!in) return refuse("cannot be read");
  Container data;
  data.reserve(static_cast<size_t>(size));
  char chunk[64 * 1024];
  while (in) {
    in.read(chunk, sizeof chunk);
    data.insert(data.end(), chunk, chunk + in.gcount());
    // The file may grow while it is read.
    if (data.size() > max_bytes) return refuse("grew to " + limit);
  }
  if (in.bad()) return refuse("cannot be read");
  return data;
}

// Opens a fresh temporary file next to path, never reusing one that already exists.
int open_temporary(const std::string& path, std::string& temp_path) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The pid of a name open_temporary gives next to a file called `target`
// ("<target>.tmp-<pid>-<count>"), or nullopt when the name is not one of those.
std::optional<long> temporary_pid(std::string_view name, std::string_view target) {
  const std::string prefix = std::string(target) + ".tmp-";
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  name.remove_prefix(prefix.size());
  auto number = [&name]() -> std::optional<long> {
    long value = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (ec != std::errc() || end == name.data() || value < 0) return std::nullopt;
    name.remove_prefix(static_cast<size_t>(end - name.data()));
    return value;
  };
  const std::optional<long> pid = number();
  if (!pid || name.empty() || name.front() != '-') return std::nullopt;
  name.remove_prefix(1);
  if (!number() || !name.empty()) return std::nullopt;
  return pid;
}

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<std::vector<uint8_t>> read_file(const std::string& path, size_t max_bytes,
                                              std::string* why) {
  return read_whole<std::vector<uint8_t>>(path, max_bytes, why);
}

std::optional<std::string> read_text_file(const std::string& path, size_t max_bytes,
                                          std::string* why) {
  return read_whole<std::string>(path, max_bytes, why);
}

int remove_stale_temporaries(const std::string& path, std::chrono::seconds old_age) {
  const fs::path target(path);
  const std::string name = target.filename().string();
  if (name.empty()) return 0;
  std::error_code ec;
  fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(),
                            ec);
  if (ec) return 0;
  const auto now = fs::file_time_type::clock::now();
  int removed = 0;
  for (const fs::directory_entry& entry : it) {
    const std::optional<long> pid = temporary_pid(entry.path().filename().string(), name);
    std::error_code entry_ec;
    if (!pid || !entry.is_regular_file(entry_ec)) continue;
    // This process writes nothing while it looks, so a name with its own pid is a leftover (of
    // an earlier process that had the same pid). Another pid's file is a leftover once that
    // process is gone; a living one may be writing it right now, unless the file is older than
    // any write takes (the pid then belongs to some other program).
    const bool own = *pid == static_cast<long>(::getpid());
    const bool gone = *pid > 0 && *pid <= static_cast<long>(INT32_MAX) &&
                      ::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH;
    const fs::file_time_type written = entry.last_write_time(entry_ec);
    const bool old = !entry_ec && now - written > old_age;
    if ((own || gone || old) && fs::remove(entry.path(), entry_ec)) ++removed;
  }
  return removed;
}

bool can_write_file(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  if (fs::is_directory(path, ec)) return false;
  std::string temp_path;
  const int fd = open_temporary(path, temp_path);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(temp_path.c_str());
  return true;
}

bool write_file_atomic(const std::string& path, std::string_view data) {
  if (path.empty()) return false;
  const fs::path target(path);
  const fs::path folder = target.parent_path();
  std::error_code ec;
  if (!folder.empty()) fs::create_directories(folder, ec);

  std::string temp_path;
  const int fd = open_temporary(path, temp_path);
  if (fd < 0) return false;
  FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(temp_path.c_str());
    return false;
  }
  bool ok = std::fwrite(data.data(), 1, data.size(), file) == data.size();
  ok = std::fflush(file) == 0 && ok;
  ok = ::fsync(::fileno(file)) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = ::rename(temp_path.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp_path.c_str());
    return false;
  }
  sync_folder(folder);
  return true;
}

}  // namespace fr

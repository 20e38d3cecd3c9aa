// Folder listing and whole-file reads and writes.
#include <fcntl.h>
#include <sys/stat.h>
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

// Returns the full paths of regular files whose names match, sorted by name because directory
// order is arbitrary. A folder that cannot be opened gives an empty list.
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

// Reads the file into a vector or string, or returns nothing and puts the reason in why unless
// that is null. The limit is checked on the reported size and again while reading; exactly
// max_bytes is accepted.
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
    // A last short read sets the stream's fail state but its bytes still count: 100000 bytes come
    // as 65536 and then 34464, after which the loop ends.
    data.insert(data.end(), chunk, chunk + in.gcount());
    // The file may grow while it is read.
    if (data.size() > max_bytes) return refuse("grew to " + limit);
  }
  // Reaching the end also sets failbit, so only bad() tells a real read error.
  if (in.bad()) return refuse("cannot be read");
  return data;
}

// Opens a fresh temporary file next to path, never reusing one that already exists.
int open_temporary(const std::string& path, std::string& temp_path) {
  static std::atomic<unsigned> counter{0};
  // Only a name already taken is worth another try; other errors return at once.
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

// Flushes the folder's entries so that a finished rename can survive a power loss. Failure is
// ignored, since the new file is already in place.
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

namespace {

// What a file of this kind is called in a refusal.
std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string errno_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// The file that an output at path replaces: path itself, or the regular file a symbolic link
// there leads to. Empty with the reason in why when path may not be written.
std::string output_target(const std::string& path, std::string& why) {
  if (path.empty()) {
    why = "no file name";
    return {};
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return path;
    why = errno_text(errno);
    return {};
  }
  if (S_ISREG(st.st_mode)) return path;
  if (!S_ISLNK(st.st_mode)) {
    why = "is " + kind_of(st.st_mode);
    return {};
  }
  if (::stat(path.c_str(), &st) != 0) {
    why = errno == ENOENT ? "is a symbolic link that leads to nothing" : errno_text(errno);
    return {};
  }
  if (!S_ISREG(st.st_mode)) {
    why = "is a symbolic link to " + kind_of(st.st_mode);
    return {};
  }
  std::error_code ec;
  std::string target = fs::canonical(path, ec).string();
  if (ec) why = ec.message();
  return target;
}

}  // namespace

std::string output_problem(const std::string& path) {
  std::string why;
  const std::string target = output_target(path, why);
  if (target.empty()) return why;
  const fs::path folder = fs::path(target).parent_path();
  std::error_code ec;
  if (!folder.empty() && !fs::is_directory(folder, ec))
    return "the folder " + folder.string() + " does not exist";
  std::string temp_path;
  const int fd = open_temporary(target, temp_path);
  if (fd < 0) return "the folder cannot be written (" + errno_text(errno) + ")";
  ::close(fd);
  ::unlink(temp_path.c_str());
  return {};
}

bool write_file_atomic(const std::string& path, std::string_view data, std::string* why) {
  auto refuse = [why](std::string problem) {
    if (why) *why = std::move(problem);
    return false;
  };
  std::string problem;
  const std::string target = output_target(path, problem);
  if (target.empty()) return refuse(problem);
  const fs::path folder = fs::path(target).parent_path();
  std::error_code ec;
  if (!folder.empty()) fs::create_directories(folder, ec);

  std::string temp_path;
  const int fd = open_temporary(target, temp_path);
  if (fd < 0) return refuse(errno_text(errno));
  FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    const int error = errno;
    ::close(fd);
    ::unlink(temp_path.c_str());
    return refuse(errno_text(error));
  }
  int error = 0;
  auto check = [&error](bool ok) {
    if (!ok && !error) error = errno ? errno : EIO;
  };
  errno = 0;
  check(std::fwrite(data.data(), 1, data.size(), file) == data.size());
  check(std::fflush(file) == 0);
  check(::fsync(::fileno(file)) == 0);
  check(std::fclose(file) == 0);
  if (!error) check(::rename(temp_path.c_str(), target.c_str()) == 0);
  if (error) {
    ::unlink(temp_path.c_str());
    return refuse(errno_text(error));
  }
  sync_folder(folder);
  return true;
}

std::FILE* open_output_stream(const std::string& path, std::string& why) {
  if (output_target(path, why).empty()) return nullptr;
  // Not blocking: a pipe put in place since the check must not hold the run until a reader comes.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = errno == ENXIO ? "is a pipe" : errno_text(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "is " + kind_of(st.st_mode);
    ::close(fd);
    return nullptr;
  }
  if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
    why = errno_text(errno);
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) {
    why = errno_text(errno);
    ::close(fd);
  }
  return file;
}

}  // namespace fr

// Folder listing and whole-file reads and writes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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
std::optional<Container> read_whole(const std::string& path, uint64_t max_bytes = UINT64_MAX,
                                    std::string* error = nullptr) {
  auto fail = [&](std::string why) -> std::optional<Container> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::error_code ec;
  // Only regular files: a folder or a pipe under the name is not data.
  if (!fs::is_regular_file(path, ec)) return fail("not a regular file");
  const uintmax_t size = fs::file_size(path, ec);
  if (ec) return fail("cannot read its size: " + ec.message());
  auto too_large = [&](uintmax_t n) {
    return fail("file is " + std::to_string(n) + " bytes, larger than the limit of " +
                std::to_string(max_bytes));
  };
  if (size > max_bytes) return too_large(size);
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open it");
  Container data;
  char chunk[64 * 1024];
  while (in) {
    in.read(chunk, sizeof chunk);
    data.insert(data.end(), chunk, chunk + in.gcount());
    // It may have grown since its size was read.
    if (data.size() > max_bytes) return too_large(data.size());
  }
  if (in.bad()) return fail("read error");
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

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
  return read_whole<std::vector<uint8_t>>(path);
}

std::optional<std::vector<uint8_t>> read_file(const std::string& path, uint64_t max_bytes,
                                              std::string* error) {
  return read_whole<std::vector<uint8_t>>(path, max_bytes, error);
}

std::optional<std::string> read_text_file(const std::string& path) {
  return read_whole<std::string>(path);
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

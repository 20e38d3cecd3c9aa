// Damaged data files set aside for inspection, the ten latest of each kept.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"

namespace fr {

namespace {

// Damaged files kept for inspection: "<path>.damaged", then "<path>.damaged.2", ".3" and on;
// beyond this many the oldest goes.
constexpr size_t kMaxDamagedCopies = 10;

// The number of a kept damaged copy's name (1 for "<name>.damaged"), 0 for any other name.
uint64_t damaged_number(std::string_view name, std::string_view target) {
  const std::string stem = std::string(target) + ".damaged";
  if (name.substr(0, stem.size()) != stem) return 0;
  name.remove_prefix(stem.size());
  if (name.empty()) return 1;
  if (name.size() < 2 || name.size() > 10 || name[0] != '.' || name[1] == '0') return 0;
  uint64_t n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

}  // namespace

std::string next_damaged_copy(const std::string& path) {
  const std::filesystem::path target(path);
  const std::string name = target.filename().string();
  std::map<uint64_t, std::filesystem::path> kept;
  std::error_code ec;
  std::filesystem::directory_iterator it(
      target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path(), ec);
  if (!ec) {
    for (const auto& entry : it) {
      if (const uint64_t n = damaged_number(entry.path().filename().string(), name))
        kept[n] = entry.path();
    }
  }
  const uint64_t next = kept.empty() ? 1 : kept.rbegin()->first + 1;
  while (kept.size() >= kMaxDamagedCopies) {
    std::filesystem::remove(kept.begin()->second, ec);
    kept.erase(kept.begin());
  }
  return next == 1 ? path + ".damaged" : path + ".damaged." + std::to_string(next);
}

void set_aside_damaged(const std::string& path, const std::string& what,
                       const std::string& instead) {
  const std::string aside = next_damaged_copy(path);
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    log_warning(what + " " + path + " is damaged and could not be moved aside (" + ec.message() +
                "); " + instead);
  } else {
    log_warning(what + " " + path + " is damaged; kept as " + aside + ", " + instead);
  }
}

}  // namespace fr

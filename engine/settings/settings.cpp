// The settings file: a JSON object of integers, replaced atomically on every change.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/settings.h"

namespace fr {

namespace {

// A store holds a few dozen keys; anything near this size is not one of ours.
constexpr size_t kMaxSettingsFileBytes = size_t{1} << 20;

// Parses the stored text; nullopt when it is not an object of integers that fit an int.
std::optional<std::map<std::string, int>> parse_settings(const std::string& text) {
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  std::map<std::string, int> values;
  for (const auto& [key, value] : doc.items()) {
    if (value.is_number_unsigned()) {
      const auto v = value.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
      values[key] = static_cast<int>(v);
    } else if (value.is_number_integer()) {
      const auto v = value.get<int64_t>();
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
      values[key] = static_cast<int>(v);
    } else {
      return std::nullopt;
    }
  }
  return values;
}

}  // namespace

Settings::Settings(std::string path) : path_(std::move(path)) {
  if (!path_.empty()) load();
}

Settings::~Settings() {
  flush();
}

void Settings::load() {
  remove_stale_temporaries(path_);
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return;
  // A file far larger than any store of ours is damaged: kept aside like any other, unread.
  const uintmax_t size = std::filesystem::file_size(path_, ec);
  const bool oversized = !ec && size > kMaxSettingsFileBytes;
  if (!oversized) {
    std::string why;
    const auto text = read_text_file(path_, kMaxSettingsFileBytes, &why);
    if (!text) {
      log_warning("settings file " + path_ + " cannot be read (" + why +
                  "); starting with empty settings");
      return;
    }
    if (auto parsed = parse_settings(*text)) {
      values_ = std::move(*parsed);
      return;
    }
  }
  // Keep the damaged file for inspection instead of overwriting it at the next flush, beside
  // the ones kept before.
  set_aside_damaged(path_, "settings file", "starting with empty settings");
}

bool Settings::has(const std::string& key) const {
  return values_.count(key) != 0;
}

int Settings::get(const std::string& key, int fallback) const {
  const auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void Settings::set(const std::string& key, int value) {
  const auto [it, inserted] = values_.try_emplace(key, value);
  if (!inserted && it->second == value) return;
  it->second = value;
  dirty_ = true;
  write_failed_ = false;
}

void Settings::remove(const std::string& key) {
  if (values_.erase(key) == 0) return;
  dirty_ = true;
  write_failed_ = false;
}

void Settings::clear() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
  write_failed_ = false;
}

void Settings::flush() {
  if (!dirty_) return;
  if (path_.empty()) {
    dirty_ = false;
    return;
  }
  const std::string text = nlohmann::json(values_).dump(2) + "\n";
  std::string why;
  if (write_file_atomic(path_, text, &why)) {
    dirty_ = false;
    write_failed_ = false;
    return;
  }
  // flush() runs every frame: report a failing write once, not sixty times a second, and keep
  // trying so that the values land once the folder is writable again.
  if (!write_failed_) log_error("could not write settings file " + path_ + ": " + why);
  write_failed_ = true;
}

}  // namespace fr

// Reading files: listing a folder by wildcard and reading a whole file. The game only reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fr {

// Matches a file name against a pattern with '*' (any run) and '?' (one character).
bool wildcard_match(std::string_view pattern, std::string_view name);

// Full paths of the regular files directly in folder (not recursive) whose names match the
// pattern, sorted by name. A missing folder gives an empty list.
std::vector<std::string> list_files(const std::string& folder, std::string_view pattern);

std::optional<std::vector<uint8_t>> read_file(const std::string& path);
std::optional<std::string> read_text_file(const std::string& path);

// Writes data to path through a temporary file in the same folder, flushed and renamed into
// place, so the file is never left half-written. Creates missing parent folders.
bool write_file_atomic(const std::string& path, std::string_view data);

}  // namespace fr

/*
 * Checks by text alone, without touching the disk, that an asset path is relative and has no
 * parent-folder step, returning a message for the first problem found.
 */
#include "engine/files/asset_path.h"

namespace fr {

std::string asset_path_problem(std::string_view path) {
  if (path.empty()) return "an empty asset path";
  const std::string quoted = "\"" + std::string(path) + "\"";
  if (path.front() == '/' || path.front() == '\\' || path.find(':') != std::string_view::npos) {
    return "the asset path " + quoted + " must be relative to the asset folder";
  }
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) {
    return "the asset path " + quoted + " holds characters that are not allowed";
  }
  size_t start = 0;
  // Whole segments are compared, so "a/../b" is refused at its second segment while "a..b" passes.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") {
      return "the asset path " + quoted + " leaves the asset folder";
    }
    start = end + 1;
  }
  return {};
}

}  // namespace fr

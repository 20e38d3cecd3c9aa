/*
 * Collects the folders where the game's assets might be and picks the first that holds
 * project.json. asset_places asks the process about its surroundings, while find_asset_root works
 * from the AssetPlaces it is given and the compiled-in install path, so a caller can try other
 * places by filling the struct.
 */
#include "engine/runtime/asset_root.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fr {

namespace fs = std::filesystem;

AssetPlaces asset_places(const std::string& given) {
  AssetPlaces p;
  p.given = given;
  std::error_code ec;
  p.working_dir = fs::current_path(ec).string();
  // With an error code a failed lookup does not throw; executable then stays empty and
  // find_asset_root skips the installed folder.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) p.executable = exe.string();
  p.source_tree = FREERUN_SOURCE_DIR;
  return p;
}

std::string find_asset_root(const AssetPlaces& places) {
  std::vector<std::string> looked;
  auto holds_assets = [&](const std::string& dir) {
    looked.push_back(dir);
    std::error_code ec;
    return fs::is_regular_file(fs::path(dir) / "project.json", ec);
  };
  if (!places.given.empty()) {
    if (holds_assets(places.given)) return places.given;
    throw std::runtime_error("--assets " + places.given + ": no project.json there");
  }
  const std::string in_working_dir = (fs::path(places.working_dir) / "assets").string();
  if (holds_assets(in_working_dir)) return in_working_dir;
  if (!places.executable.empty()) {
    // The path is tidied by its text alone: /opt/bin/game with ../share/freerun gives
    // /opt/share/freerun.
    const fs::path installed =
        (fs::path(places.executable).parent_path() / FREERUN_INSTALLED_ASSETS).lexically_normal();
    if (holds_assets(installed.string())) return installed.string();
  }
  if (!places.source_tree.empty()) {
    const std::string in_tree = (fs::path(places.source_tree) / "assets").string();
    if (holds_assets(in_tree)) return in_tree;
  }
  std::string message = "no game assets (a folder with project.json) in any of:";
  for (const std::string& dir : looked)
    message += "\n  " + dir;
  throw std::runtime_error(message + "\ngive the folder with --assets DIR");
}

}  // namespace fr

// Where the game's assets are: the first of these folders that holds project.json.
//   1. the folder given with --assets (when given, the only place looked at);
//   2. assets/ in the working folder: the game was started from its development tree;
//   3. the installed assets beside the executable (../share/freerun from its bin/ folder, found
//      through /proc/self/exe), so an installed copy runs from any folder;
//   4. assets/ of the source tree this build was made from.
#pragma once

#include <string>

namespace fr {

struct AssetPlaces {
  std::string given;        // --assets DIR; empty when not given
  std::string working_dir;  // the folder the game was started in
  std::string executable;   // the running program's own file; empty when unknown
  std::string source_tree;  // the source tree of the build; empty when none
};

// The places of this process: the working folder, /proc/self/exe and the compiled-in tree.
AssetPlaces asset_places(const std::string& given = {});

// The first place above that holds project.json; throws std::runtime_error naming every place
// it looked at when none does.
std::string find_asset_root(const AssetPlaces& places);

}  // namespace fr

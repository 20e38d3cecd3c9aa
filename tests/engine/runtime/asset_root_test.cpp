/*
 * Checks which folder find_asset_root picks and what its error says when it finds none. Each
 * Lookup row lists the places that hold assets and the one expected; the fixture builds those
 * folders in a scratch directory and describes them in an AssetPlaces, and the single test
 * compares the path or the message. A given folder is final, even without assets; otherwise the
 * order is working folder, installed copy, source tree.
 */
#include "engine/runtime/asset_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/engine/temp_dir.h"

namespace fr {
namespace {

namespace fs = std::filesystem;

// Four places in a scratch folder, each holding the assets (a project.json) or not: the folder
// given with --assets, assets/ of the working folder, share/freerun of an installed copy whose
// program is prefix/bin/freerun, and assets/ of the source tree.
enum Place { kGiven, kWorking, kInstalled, kSource };

struct Lookup {
  const char* name;
  std::vector<Place> holding;  // the places that hold assets
  bool give = false;           // --assets names the given place
  bool known_executable = true;
  int found = -1;  // the place chosen; -1: none, an error
};

class AssetRoot : public ::testing::TestWithParam<Lookup> {
 protected:
  std::string folder(Place p) const {
    // Indexed by Place, so the names must keep the order of the enum.
    const char* names[] = {"given", "work/assets", "prefix/share/freerun", "source/assets"};
    return (fs::path(dir.path()) / names[p]).string();
  }
  AssetPlaces places(const Lookup& c) const {
    // All four folders exist in every case, so a place is passed over for lacking project.json and
    // not for being absent.
    for (Place p : {kGiven, kWorking, kInstalled, kSource})
      fs::create_directories(folder(p));
    for (Place p : c.holding)
      std::ofstream(folder(p) + "/project.json") << "{}";
    AssetPlaces ap;
    if (c.give) ap.given = folder(kGiven);
    // The working folder and the source tree are handed over without the assets/ part, which the
    // search adds; the given folder is handed over whole.
    ap.working_dir = dir.file("work");
    if (c.known_executable) ap.executable = dir.file("prefix/bin/freerun");
    ap.source_tree = dir.file("source");
    return ap;
  }
  testing_support::TempDir dir;
};

TEST_P(AssetRoot, TheFirstPlaceThatHoldsAssetsIsChosenAndAnErrorNamesEveryPlaceLookedAt) {
  const Lookup& c = GetParam();
  const AssetPlaces ap = places(c);
  if (c.found >= 0) {
    EXPECT_EQ(find_asset_root(ap), folder(static_cast<Place>(c.found)));
    return;
  }
  try {
    find_asset_root(ap);
    FAIL() << "found assets where there are none";
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    if (c.give) {
      EXPECT_NE(message.find("--assets " + folder(kGiven)), std::string::npos) << message;
      EXPECT_EQ(message.find(folder(kWorking)), std::string::npos) << "looked past --assets";
      return;
    }
    // Without --assets the error has to list each place tried. The installed folder is derived
    // from the program's path, so it is expected only when that path is known.
    std::vector<Place> looked = {kWorking, kSource};
    if (c.known_executable) looked.push_back(kInstalled);
    for (Place p : looked)
      EXPECT_NE(message.find(folder(p)), std::string::npos) << folder(p) << " in " << message;
    EXPECT_NE(message.find("--assets"), std::string::npos) << message;
  }
}

// Rows that leave out the last value keep found = -1 and so expect an error.
INSTANTIATE_TEST_SUITE_P(
    Places, AssetRoot,
    ::testing::Values(
        Lookup{"given_before_all", {kGiven, kWorking, kInstalled, kSource}, true, true, kGiven},
        Lookup{"given_without_assets_is_an_error", {kWorking, kInstalled, kSource}, true, true},
        Lookup{"working_folder_before_installed",
               {kWorking, kInstalled, kSource},
               false,
               true,
               kWorking},
        Lookup{"installed_before_source", {kInstalled, kSource}, false, true, kInstalled},
        Lookup{"source_tree_last", {kSource}, false, true, kSource},
        Lookup{"installed_copy_alone", {kInstalled}, false, true, kInstalled},
        Lookup{"unknown_executable_skips_installed", {kInstalled, kSource}, false, false, kSource},
        Lookup{"none_anywhere", {}, false, true},
        Lookup{"none_and_no_executable", {}, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace fr

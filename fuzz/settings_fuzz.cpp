// The settings store's file: any content reads as a store of integers (or an empty store, with
// the file set aside beside at most nine earlier damaged ones), and a store read back after a
// flush holds the same values.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "fuzz/fuzz_world.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "freerun-fuzz-XXXXXX").string();
    return std::string(::mkdtemp(t.data()));
  }();
  const std::string path = dir + "/settings.json";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  fr::LogCapture quiet;
  std::map<std::string, int> seen;
  {
    fr::Settings s(path);
    seen = s.values();
    s.set("fuzz", 1);
  }
  seen["fuzz"] = 1;
  if (fr::Settings(path).values() != seen) std::abort();
  if (fr::list_files(dir, "settings.json.damaged*").size() > 10) std::abort();
  return 0;
}

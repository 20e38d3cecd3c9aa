// Scene files, read from a file as the game reads them, with the game's templates behind them:
// a file either loads, runs a few frames and goes away, or is refused with a LoadError. Nothing
// else may happen.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/scene_io/load_error.h"
#include "engine/scene_io/scene_loader.h"
#include "fuzz/fuzz_world.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("freerun-fuzz-scene-" + std::to_string(::getpid()) + ".json"))
                                      .string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  fr::World& w = fr::fuzz::shared_world();
  fr::LogCapture quiet;
  try {
    fr::load_scene_file(w, path);
    for (int i = 0; i < 3; ++i)
      w.step(1.0f / 60.0f);
  } catch (const fr::LoadError&) {
  }
  w.clear_scene();
  w.step(1.0f / 60.0f);
  return 0;
}

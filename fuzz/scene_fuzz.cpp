// Scene files, with the game's templates behind them: a file either loads and runs a few frames
// and goes away, or is refused with a LoadError. Nothing else may happen.
#include <nlohmann/json.hpp>

#include "engine/scene_io/load_error.h"
#include "engine/scene_io/scene_loader.h"
#include "fuzz/fuzz_world.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fr::World& w = fr::fuzz::shared_world();
  fr::LogCapture quiet;
  const nlohmann::json doc = nlohmann::json::parse(fr::fuzz::text_of(data, size), nullptr, false);
  if (doc.is_discarded()) return 0;
  try {
    fr::load_scene_json(w, doc, "fuzz.json");
    for (int i = 0; i < 3; ++i)
      w.step(1.0f / 60.0f);
  } catch (const fr::LoadError&) {
  }
  w.clear_scene();
  w.step(1.0f / 60.0f);
  return 0;
}

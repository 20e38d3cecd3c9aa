// Clip files: keyframed bone rotations and positions, parsed or refused.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/animation/clip.h"
#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const nlohmann::json doc = nlohmann::json::parse(fr::fuzz::text_of(data, size), nullptr, false);
  if (doc.is_discarded()) return 0;
  try {
    fr::anim::parse_clip(doc, "anim/clips/fuzz.json");
  } catch (const std::runtime_error&) {
  }
  return 0;
}

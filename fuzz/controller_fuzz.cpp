// Animation controller files: parsed into a controller or refused with a LoadError.
#include "engine/animation/animation_system.h"
#include "engine/animation/controller.h"
#include "engine/scene_io/load_error.h"
#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fr::World& w = fr::fuzz::shared_world();
  auto* system = fr::anim::system_of(w);
  try {
    system->parse("anim/fuzz.json", fr::fuzz::text_of(data, size));
  } catch (const fr::LoadError&) {
  }
  return 0;
}

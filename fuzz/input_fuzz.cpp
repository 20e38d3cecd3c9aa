// Scripted input and recording files: the recording's header (seed, frame times, settings) and
// the events, parsed against the game's bindings and fed to the input for a few frames, or
// refused with an error naming the event.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/input/scripted_input.h"
#include "fuzz/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fr::World& w = fr::fuzz::shared_world();
  const nlohmann::json doc = nlohmann::json::parse(fr::fuzz::text_of(data, size), nullptr, false);
  if (doc.is_discarded()) return 0;
  try {
    fr::RecordedRun::parse(doc, "fuzz.json");
  } catch (const std::runtime_error&) {
  }
  try {
    fr::ScriptedInput script = fr::ScriptedInput::parse(doc, w.input(), "fuzz.json");
    for (int frame = 0; frame < 4; ++frame) {
      w.input().begin_frame(1.0f / 60.0f);
      script.apply(frame / 60.0, static_cast<uint64_t>(frame) + 1, w.input());
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}

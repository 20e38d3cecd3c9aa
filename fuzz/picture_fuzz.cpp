// Pictures from users (PNG or JPEG bytes): decoded into a texture within the size limit, or
// refused with a reason, leaving the texture as it was.
#include <string>

#include "fuzz/fuzz_world.h"
#include "platform/render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fr::Texture t;
  std::string error;
  if (!t.load_image(data, size, &error) && error.empty()) __builtin_trap();
  return 0;
}

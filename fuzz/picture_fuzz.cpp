// Pictures from users (PNG or JPEG bytes): decoded into a texture within the size limit, or
// refused with a reason, leaving the texture as it was; and read as the graffiti picture is,
// scaled down to fit when larger.
#include <string>

#include "fuzz/fuzz_world.h"
#include "platform/render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fr::Texture t;
  std::string error;
  if (!t.load_image(data, size, &error) && error.empty()) __builtin_trap();
  fr::ImageLimits graffiti;
  graffiti.scale_to_fit = true;
  fr::DecodedImage picture;
  if (fr::decode_image(data, size, graffiti, picture, &error)) {
    const auto side = static_cast<size_t>(graffiti.max_side);
    if (picture.width < 1 || picture.height < 1 || static_cast<size_t>(picture.width) > side ||
        static_cast<size_t>(picture.height) > side ||
        picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4)
      __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  return 0;
}

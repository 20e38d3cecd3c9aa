/*
 * Encodes RGBA pixels to a JPEG held in memory, with no file involved.
 */
#include "tests/support/pictures.h"

#include <stb_image_write.h>

namespace fr::test {

std::vector<uint8_t> encode_jpeg(int width, int height, const std::vector<uint8_t>& rgba,
                                 int quality) {
  std::vector<uint8_t> out;
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        // The encoder may deliver its output in several pieces, so each is appended in order.
        auto* o = static_cast<std::vector<uint8_t>*>(context);
        const auto* d = static_cast<const uint8_t*>(data);
        o->insert(o->end(), d, d + size);
      },
      &out, width, height, 4, rgba.data(), quality);
  return out;
}

}  // namespace fr::test

// Pictures for tests: RGBA rows of a few flat colours and their JPEG encoding (the PNG encoder
// is in tests/engine/render/render_fixture.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fr::test {

// width x height, the left half one colour and the right half another, rows top to bottom.
inline std::vector<uint8_t> halves(int width, int height, const uint8_t (&left)[4],
                                   const uint8_t (&right)[4]) {
  std::vector<uint8_t> px;
  px.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* c = x < width / 2 ? left : right;
      px.insert(px.end(), c, c + 4);
    }
  }
  return px;
}

// A baseline JPEG of RGBA rows (alpha dropped), top to bottom.
std::vector<uint8_t> encode_jpeg(int width, int height, const std::vector<uint8_t>& rgba,
                                 int quality = 95);

// A grey progressive JPEG of one component whose first scan holds the DC values and every one
// of the other scans - 1 scans one run of empty blocks over the whole picture: little data that
// costs a decoder a pass over every block of the picture per scan.
std::vector<uint8_t> jpeg_of_empty_scans(int width, int height, int scans);

}  // namespace fr::test

/*
 * Makes JPEG files in memory, either by encoding RGBA pixels with stb or by writing a progressive
 * file by hand whose coefficients are all zero. The handmade file can have any number of scans,
 * each a few bytes long for a small picture though it spans every block. Its segments and coded
 * bits are appended to one shared vector, so the order of the calls is the order in the file.
 */
#include "tests/support/pictures.h"

#include <stb_image_write.h>

#include <algorithm>

namespace fr::test {

std::vector<uint8_t> encode_jpeg(int width, int height, const std::vector<uint8_t>& rgba,
                                 int quality) {
  std::vector<uint8_t> out;
  // The encoder may hand over its output in several pieces, so each is appended.
  stbi_write_jpg_to_func(
      [](void* context, void* data, int size) {
        auto* o = static_cast<std::vector<uint8_t>*>(context);
        const auto* d = static_cast<const uint8_t*>(data);
        o->insert(o->end(), d, d + size);
      },
      &out, width, height, 4, rgba.data(), quality);
  return out;
}

namespace {

// Entropy-coded bits, most significant first, with a 0 stuffed after every 0xff byte.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      byte_ = static_cast<uint8_t>(byte_ << 1 | ((value >> i) & 1));
      if (++filled_ == 8) put();
    }
  }
  // Pads the last byte with ones, as a scan ends.
  void finish() {
    // Adds nothing when the last byte is already full.
    while (filled_ != 0)
      bits(1, 1);
  }

 private:
  void put() {
    out_.push_back(byte_);
    // Without the 0, a decoder would take 0xff for the start of a marker.
    if (byte_ == 0xff) out_.push_back(0);
    byte_ = 0;
    filled_ = 0;
  }
  std::vector<uint8_t>& out_;
  uint8_t byte_ = 0;
  int filled_ = 0;
};

void marker(std::vector<uint8_t>& out, uint8_t code, const std::vector<uint8_t>& body) {
  // The length counts its own two bytes but not the marker: the 65-byte table below gives 67.
  const size_t length = body.size() + 2;
  out.insert(out.end(),
             {0xff, code, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xff)});
  out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::vector<uint8_t> jpeg_of_empty_scans(int width, int height, int scans) {
  std::vector<uint8_t> out = {0xff, 0xd8};
  std::vector<uint8_t> quant(65, 1);
  quant[0] = 0;
  marker(out, 0xdb, quant);
  const auto w = static_cast<uint8_t>(width >> 8), wl = static_cast<uint8_t>(width & 0xff);
  const auto h = static_cast<uint8_t>(height >> 8), hl = static_cast<uint8_t>(height & 0xff);
  marker(out, 0xc2, {8, h, hl, w, wl, 1, 1, 0x11, 0});  // progressive, one component
  // DC table: the one symbol "no difference", one bit long. AC table: the fifteen end-of-band
  // runs (2^r blocks and r more bits), four bits each.
  std::vector<uint8_t> tables = {0x00, 1, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00,
                                 0x10, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int r = 0; r < 15; ++r)
    tables.push_back(static_cast<uint8_t>(r << 4));
  marker(out, 0xc4, tables);
  // Partly filled blocks count too: a width of 17 takes 3.
  const uint64_t blocks =
      static_cast<uint64_t>((width + 7) / 8) * static_cast<uint64_t>((height + 7) / 8);
  for (int scan = 0; scan < scans; ++scan) {
    const bool dc = scan == 0;
    marker(out, 0xda,
           {1, 1, 0x00, static_cast<uint8_t>(dc ? 0 : 1), static_cast<uint8_t>(dc ? 0 : 63), 0});
    BitWriter bits(out);
    if (dc) {
      for (uint64_t b = 0; b < blocks; ++b)
        bits.bits(0, 1);
    } else {
      for (uint64_t left = blocks; left > 0;) {
        // The cap of 32767 keeps r at 14 or below, the last symbol in the table. For 100 blocks r
        // is 6, as 64 is the largest power of two that fits, and the remaining 36 follows in six
        // bits.
        const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(left, 32767));
        int r = 0;
        while ((run >> (r + 1)) != 0)
          ++r;
        bits.bits(static_cast<uint32_t>(r), 4);  // code r is symbol r << 4
        bits.bits(run - (1u << r), r);
        left -= run;
      }
    }
    bits.finish();
  }
  out.insert(out.end(), {0xff, 0xd9});
  return out;
}

}  // namespace fr::test

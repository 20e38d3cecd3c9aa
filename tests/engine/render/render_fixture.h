// A headless world with the renderer installed (the null backend unless a test brings a window),
// and a tiny PNG writer so tests can make pictures of any size without files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/install.h"
#include "engine/render/render_service.h"
#include "tests/support/test_world.h"

namespace fr::test {

struct RenderWorld : TestWorld {
  RenderWorld() {
    if (!world->has_renderer()) install_renderer(*world, {});
    service().set_plans_frames(true);  // the headless backend plans only when asked
  }
  RenderService& service() { return dynamic_cast<RenderService&>(world->renderer()); }
  const FramePlan& plan() { return service().last_plan(); }
};

// The running CRC of PNG chunks (finish by inverting it).
inline uint32_t png_crc(const uint8_t* p, size_t n, uint32_t c = 0xffffffffu) {
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k)
      c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return c;
}

// An uncompressed ("stored") PNG of RGBA rows given top to bottom; interlaced, its rows come in
// the seven passes of Adam7.
inline std::vector<uint8_t> encode_png(int width, int height, const std::vector<uint8_t>& rgba,
                                       bool interlaced = false) {
  auto crc = [](const uint8_t* p, size_t n) { return png_crc(p, n); };
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto be32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8)
      v.push_back(static_cast<uint8_t>(x >> s));
  };
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, crc(body.data(), body.size()) ^ 0xffffffffu);
  };
  std::vector<uint8_t> ihdr;
  be32(ihdr, static_cast<uint32_t>(width));
  be32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, static_cast<uint8_t>(interlaced ? 1 : 0)});
  chunk("IHDR", ihdr);
  struct Pass {
    int x0, y0, dx, dy;
  };
  const std::vector<Pass> passes =
      interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                 : std::vector<Pass>{{0, 0, 1, 1}};
  std::vector<uint8_t> raw;
  for (const Pass& p : passes) {
    if (p.x0 >= width) continue;  // a pass with no columns has no rows either
    for (int y = p.y0; y < height; y += p.dy) {
      raw.push_back(0);
      for (int x = p.x0; x < width; x += p.dx) {
        const auto at = rgba.begin() + (static_cast<long>(y) * width + x) * 4;
        raw.insert(raw.end(), at, at + 4);
      }
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || raw.empty();) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.insert(z.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                       static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
    if (raw.empty()) break;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  be32(z, (b << 16) | a);
  chunk("IDAT", z);
  chunk("IEND", {});
  return out;
}

// A well-formed PNG whose header claims width x height pixels but that carries the data of one.
inline std::vector<uint8_t> png_claiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = encode_png(1, 1, {1, 2, 3, 4});
  auto set_be32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      png[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  set_be32(16, width);  // IHDR: length 8, type 12, data 16..28, CRC 29
  set_be32(20, height);
  set_be32(29, png_crc(&png[12], 17) ^ 0xffffffffu);
  return png;
}

}  // namespace fr::test

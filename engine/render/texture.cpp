/*
 * Holds RGBA pictures, four bytes per pixel, as a chain of levels from full size down to 1 x 1.
 * New pixels come in through set_pixels, which create also uses, or through load_image, which
 * decodes and flips them first. Both replace level 0, let build_mips derive the rest from it and
 * then raise version_. The readers answer a level that does not exist with zero, null or a default
 * colour.
 */
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/render.h"

namespace fr {
namespace {

// Atomic because textures are also made on the worker threads of TextureLoad; the first id given
// out is 1.
std::atomic<uint64_t> next_texture_id{1};

// Adding 0.5 before the cast rounds to the nearest byte instead of down: 0.5 becomes 127.5 + 0.5 =
// 128.
uint8_t to_byte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

Texture::Texture() : id_(next_texture_id++) {}
Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::create(int width, int height, Color fill) {
  auto t = std::make_shared<Texture>();
  width = std::max(width, 1);
  height = std::max(height, 1);
  std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const uint8_t c[4] = {to_byte(fill.r), to_byte(fill.g), to_byte(fill.b), to_byte(fill.a)};
  for (size_t i = 0; i < px.size(); i += 4)
    std::memcpy(&px[i], c, 4);
  t->set_pixels(width, height, px.data());
  return t;
}

// The shift matches the repeated halving in build_mips: width 5 gives 5, 2, 1, and a side that has
// reached 1 stays there while the other shrinks.
int Texture::level_width(int level) const {
  return level >= 0 && level < mip_count() ? std::max(width_ >> level, 1) : 0;
}

int Texture::level_height(int level) const {
  return level >= 0 && level < mip_count() ? std::max(height_ >> level, 1) : 0;
}

const uint8_t* Texture::pixels(int level) const {
  if (level < 0 || level >= mip_count()) return nullptr;
  return levels_[static_cast<size_t>(level)].data();
}

Color Texture::pixel(int x, int y, int level) const {
  const uint8_t* px = pixels(level);
  if (!px) return {};
  const int w = level_width(level), h = level_height(level);
  // Coordinates outside the level read its nearest edge pixel: x = -3 reads column 0.
  x = std::clamp(x, 0, w - 1);
  y = std::clamp(y, 0, h - 1);
  const uint8_t* p =
      px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Texture::load_image(const uint8_t* data, size_t size, std::string* error, int max_size) {
  ImageLimits limits;
  limits.max_side = max_size;
  return load_image(data, size, limits, error);
}

bool Texture::load_image(const uint8_t* data, size_t size, const ImageLimits& limits,
                         std::string* error, const std::atomic<bool>* stop) {
  DecodedImage picture;
  // A failed decode returns before any member changes, so the old picture and version_ stay.
  if (!decode_image(data, size, limits, picture, error, stop)) return false;
  // Decoded rows run top to bottom; textures keep the bottom row first.
  const size_t row = static_cast<size_t>(picture.width) * 4;
  std::vector<uint8_t> flipped(row * static_cast<size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(&flipped[static_cast<size_t>(picture.height - 1 - y) * row],
                &picture.rgba[static_cast<size_t>(y) * row], row);
  }
  width_ = picture.width;
  height_ = picture.height;
  levels_.clear();
  levels_.push_back(std::move(flipped));
  build_mips();
  ++version_;
  return true;
}

// rgba must hold width x height x 4 bytes, each side counted as at least 1, and must not point
// into this texture's own levels, which are cleared before the copy.
void Texture::set_pixels(int width, int height, const uint8_t* rgba) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  levels_.clear();
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4;
  levels_.emplace_back(rgba, rgba + n);
  build_mips();
  ++version_;
}

// Box-filtered levels down to 1 x 1; odd sizes fold their last row or column into the previous.
void Texture::build_mips() {
  levels_.resize(1);
  int w = width_, h = height_;
  while (w > 1 || h > 1) {
    const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
    // Taken afresh each round, since the push_back below may move the vectors and leave this
    // reference dangling.
    const std::vector<uint8_t>& src = levels_.back();
    std::vector<uint8_t> dst(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
    for (int y = 0; y < nh; ++y) {
      const int y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
      for (int x = 0; x < nw; ++x) {
        const int x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
        for (int c = 0; c < 4; ++c) {
          auto at = [&](int px, int py) {
            return static_cast<unsigned>(
                src[(static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)) *
                        4 +
                    static_cast<size_t>(c)]);
          };
          const unsigned sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
          // Adding 2 rounds to nearest: 10 + 10 + 11 + 11 = 42 gives 44 / 4 = 11. The largest sum,
          // 1020, still gives 255.
          dst[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * 4 +
              static_cast<size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
        }
      }
    }
    levels_.push_back(std::move(dst));
    w = nw;
    h = nh;
  }
}

}  // namespace fr

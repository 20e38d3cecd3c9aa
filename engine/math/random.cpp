// xoshiro256** seeded through splitmix64: fast, well distributed, and the same sequence on every
// platform for a given seed.
#include "platform/math.h"

namespace fr {

namespace {

uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::reseed(uint64_t seed) {
  uint64_t state = seed;
  for (auto& s : s_)
    s = splitmix64(state);
}

uint64_t Random::next_u64() {
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int Random::range(int min, int max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejecting the lowest (2^64 mod span) values keeps every result equally likely.
  const uint64_t threshold = (0 - span) % span;
  uint64_t r;
  do {
    r = next_u64();
  } while (r < threshold);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::value() {
  constexpr uint32_t kMax = (1u << 24) - 1;
  return static_cast<float>(static_cast<uint32_t>(next_u64() >> 40)) / static_cast<float>(kMax);
}

float Random::range(float min, float max) {
  const float u = value();
  // Written as a blend so that u = 0 and u = 1 give min and max exactly.
  const float v = min * (1 - u) + max * u;
  const float lo = min < max ? min : max;
  const float hi = min < max ? max : min;
  return clamp(v, lo, hi);
}

Vec3 Random::inside_unit_sphere() {
  for (;;) {
    const Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (sqr_length(p) <= 1.0f) return p;
  }
}

}  // namespace fr

// The seedable random source.
#include <gtest/gtest.h>

#include <set>

#include "platform/math.h"

namespace fr {
namespace {

// Checks that equal seeds give equal sequences, that seed 0 gives a known first value, and that
// integer and float ranges keep to their bounds.
TEST(MathRandom, SameSeedSameSequence) {
  Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const uint64_t x = a.next_u64();
    EXPECT_EQ(x, b.next_u64());
    differs = differs || x != c.next_u64();
  }
  EXPECT_TRUE(differs);
  a.reseed(42);
  b.reseed(42);
  EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

TEST(MathRandom, KnownFirstValueForSeedZero) {
  // splitmix64 from 0 gives the well-known state; xoshiro256** of it starts with this value.
  Random r(0);
  const uint64_t s1 = 0x6e789e6aa1b965f4ull;  // second splitmix64 output from seed 0
  const auto rotl = [](uint64_t x, int k) { return (x << k) | (x >> (64 - k)); };
  // The generator's output depends only on its second state word, which is why the other three are
  // not needed here.
  EXPECT_EQ(r.next_u64(), rotl(s1 * 5, 7) * 9);
}

TEST(MathRandom, IntegerRangeIsHalfOpen) {
  Random r(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.range(1, 4);
    ASSERT_GE(v, 1);
    ASSERT_LT(v, 4);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(r.range(5, 5), 5);
  // An empty or reversed integer range returns its first argument.
  EXPECT_EQ(r.range(5, 2), 5);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(r.range(-3, -2), -3);
  // The span is 2^32 - 1, too large for an int, so the width must not be computed in one.
  const int wide = r.range(-2147483647 - 1, 2147483647);
  EXPECT_LT(wide, 2147483647);
}

TEST(MathRandom, FloatRangeIsClosed) {
  Random r(3);
  float lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    const float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    const float w = r.range(-2.5f, 7.0f);
    ASSERT_GE(w, -2.5f);
    ASSERT_LE(w, 7.0f);
  }
  // Of 200000 even draws about 20 fall within 1e-4 of each end.
  EXPECT_LT(lo, 1e-4f);
  EXPECT_GT(hi, 1 - 1e-4f);
  EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
  // Unlike the integer version, reversed float bounds still give a value between them.
  const float swapped = r.range(5.0f, 1.0f);
  EXPECT_GE(swapped, 1.0f);
  EXPECT_LE(swapped, 5.0f);
  for (int i = 0; i < 100; ++i)
    EXPECT_LE(length(r.inside_unit_sphere()), 1.0f);
}

}  // namespace
}  // namespace fr

/*
 * Builds sounds as float buffers at kRate and turns them into 16-bit samples. A sound starts as
 * white_noise() or tone(), is shaped in place by filter(), envelope() and scale(), and is laid
 * into a larger buffer with mix() or mix_wrapped(). Sums may exceed 1 along the way, so
 * normalise() belongs before to_pcm16(), which clips what is still too loud. Randomness comes from
 * the caller's Rng, whose state advances with each draw, so the order of draws affects the result.
 */
#include "engine/sound/synth.h"

#include <algorithm>
#include <cmath>

namespace fr::synth {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
}

uint64_t Rng::next() {
  s_ ^= s_ >> 12;
  s_ ^= s_ << 25;
  s_ ^= s_ >> 27;
  return s_ * 2685821657736338717ull;
}

float Rng::uniform() {
  // Keeps the top 24 bits, which a float holds exactly, so the largest result is 1 - 2^-24 and
  // rounding cannot reach 1.
  return static_cast<float>(next() >> 40) / static_cast<float>(1 << 24);
}

float Rng::range(float lo, float hi) {
  return lo + (hi - lo) * uniform();
}

uint64_t seed_of(std::string_view name, uint64_t base) {
  uint64_t h = 1469598103934665603ull ^ base;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

int samples_for(float seconds) {
  // At least one sample, even for zero or negative lengths; 0.003 s gives 66.15, rounded to 66.
  return std::max(1, static_cast<int>(std::lround(seconds * kRate)));
}

Biquad Biquad::lowpass(float hz, float q) {
  const float w = kTwoPi * hz / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
  Biquad f;
  // Every coefficient is divided by a0, so operator() needs no division per sample.
  const float a0 = 1 + a;
  f.b0_ = (1 - c) / 2 / a0;
  f.b1_ = (1 - c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - a) / a0;
  return f;
}

Biquad Biquad::highpass(float hz, float q) {
  const float w = kTwoPi * hz / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
  Biquad f;
  const float a0 = 1 + a;
  f.b0_ = (1 + c) / 2 / a0;
  f.b1_ = -(1 + c) / a0;
  f.b2_ = f.b0_;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - a) / a0;
  return f;
}

Biquad Biquad::bandpass(float hz, float q) {
  const float w = kTwoPi * hz / kRate, c = std::cos(w), a = std::sin(w) / (2 * q);
  Biquad f;
  const float a0 = 1 + a;
  f.b0_ = a / a0;
  f.b1_ = 0;
  f.b2_ = -a / a0;
  f.a1_ = -2 * c / a0;
  f.a2_ = (1 - a) / a0;
  return f;
}

float Biquad::operator()(float x) {
  const float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

float attack_decay(float t, float attack, float decay) {
  if (t < 0) return 0;
  // With attack 0 this branch is never taken, so there is no division by zero and the envelope
  // starts at 1.
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

Buffer white_noise(Rng& rng, float seconds) {
  Buffer b(static_cast<size_t>(samples_for(seconds)));
  for (float& s : b)
    s = rng.noise();
  return b;
}

// The filter is taken by value: the caller's copy keeps its own history and can be used again for
// another buffer.
void filter(Buffer& b, Biquad f) {
  for (float& s : b)
    s = f(s);
}

void scale(Buffer& b, float gain) {
  for (float& s : b)
    s *= gain;
}

void envelope(Buffer& b, float attack, float decay) {
  for (size_t i = 0; i < b.size(); ++i) {
    b[i] *= attack_decay(static_cast<float>(i) / kRate, attack, decay);
  }
}

Buffer tone(float seconds, float f0, float f1, const std::vector<float>& harmonics) {
  Buffer b(static_cast<size_t>(samples_for(seconds)));
  double phase = 0;
  const double n = static_cast<double>(b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    // Equal times give equal frequency ratios: from 400 to 100 Hz the halfway point is 200 Hz. f0
    // must not be zero.
    const double f = f0 * std::pow(static_cast<double>(f1) / f0, static_cast<double>(i) / n);
    float v = 0;
    for (size_t h = 0; h < harmonics.size(); ++h) {
      v += harmonics[h] * static_cast<float>(std::sin(phase * static_cast<double>(h + 1)));
    }
    b[i] = v;
    // The phase is accumulated rather than computed from f and the time, so the wave stays
    // continuous while the frequency changes.
    phase += kTwoPi * f / kRate;
  }
  return b;
}

void mix(Buffer& dst, const Buffer& src, int at, float gain) {
  for (size_t i = 0; i < src.size(); ++i) {
    const long j = at + static_cast<long>(i);
    if (j < 0) continue;
    if (j >= static_cast<long>(dst.size())) break;
    dst[static_cast<size_t>(j)] += src[i] * gain;
  }
}

void mix_wrapped(Buffer& dst, const Buffer& src, int at, float gain) {
  const long n = static_cast<long>(dst.size());
  for (size_t i = 0; i < src.size(); ++i) {
    // The second modulo handles negative positions: with n = 10, -3 gives -3, then 7. dst must not
    // be empty if src has samples.
    const long j = ((at + static_cast<long>(i)) % n + n) % n;
    dst[static_cast<size_t>(j)] += src[i] * gain;
  }
}

void normalise(Buffer& b, float peak) {
  float m = 0;
  for (float s : b)
    m = std::max(m, std::fabs(s));
  // A silent buffer is left as it is, since there is no peak to divide by.
  if (m > 0) scale(b, peak / m);
}

void fade_edges(Buffer& b, float seconds) {
  // At most half the buffer, so the two fades never overlap.
  const size_t n = std::min(b.size() / 2, static_cast<size_t>(samples_for(seconds)));
  for (size_t i = 0; i < n; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(n);
    b[i] *= g;
    b[b.size() - 1 - i] *= g;
  }
}

std::vector<int16_t> to_pcm16(const Buffer& b) {
  std::vector<int16_t> out(b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    // Non-finite samples become silence before the integer conversion, where they would have no
    // valid result.
    const float v = std::isfinite(b[i]) ? std::clamp(b[i], -1.0f, 1.0f) : 0.0f;
    out[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
  }
  return out;
}

}  // namespace fr::synth

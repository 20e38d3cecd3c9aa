// A small sound synthesiser for the game's default clips: noise, filters, envelopes, tones and
// sweeps mixed into mono float buffers. Everything is deterministic for a given seed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fr::synth {

inline constexpr int kRate = 22050;

using Buffer = std::vector<float>;

// xorshift64*: fast and the same on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  uint64_t next();
  float uniform();                  // [0, 1)
  float range(float lo, float hi);  // [lo, hi)
  float noise() { return uniform() * 2 - 1; }

 private:
  uint64_t s_;
};

// A seed from a clip's name, so each clip has its own stream of randomness.
uint64_t seed_of(std::string_view name, uint64_t base = 0x5EEDF00Dull);

int samples_for(float seconds);

// Second-order filter (the cookbook biquads).
class Biquad {
 public:
  static Biquad lowpass(float hz, float q = 0.707f);
  static Biquad highpass(float hz, float q = 0.707f);
  static Biquad bandpass(float hz, float q);
  float operator()(float x);

 private:
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Envelope: linear attack, then exponential decay with the given time constant (seconds).
float attack_decay(float t, float attack, float decay);

Buffer white_noise(Rng& rng, float seconds);
void filter(Buffer& b, Biquad f);
void scale(Buffer& b, float gain);
// Multiplies by attack_decay(t, attack, decay).
void envelope(Buffer& b, float attack, float decay);
// A sine (or a sum of harmonics with the given amplitudes) whose frequency glides exponentially
// from f0 to f1 over the buffer.
Buffer tone(float seconds, float f0, float f1, const std::vector<float>& harmonics = {1});

// Adds src into dst from sample `at`, cut at the end of dst.
void mix(Buffer& dst, const Buffer& src, int at, float gain = 1);
// The same, but what falls past the end comes round to the start: a loop built this way has no
// seam.
void mix_wrapped(Buffer& dst, const Buffer& src, int at, float gain = 1);
// Scales so that the loudest sample is at peak.
void normalise(Buffer& b, float peak);
// Short fades at both ends so a one-shot sound starts and stops without a click.
void fade_edges(Buffer& b, float seconds = 0.003f);

std::vector<int16_t> to_pcm16(const Buffer& b);

}  // namespace fr::synth

// RIFF/WAVE files: decoding what the game loads and encoding what the clip generator writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fr {

struct WavData {
  int frequency = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
};

// PCM 8, 16, 24 or 32 bits, or 32-bit float; one or two channels; any sample rate from 1 kHz to
// 192 kHz. False with the reason in error for anything else or a damaged file.
bool decode_wav(const uint8_t* data, size_t size, WavData& out, std::string* error = nullptr);

// A 16-bit PCM file.
std::vector<uint8_t> encode_wav(int frequency, int channels, const std::vector<int16_t>& samples);

}  // namespace fr

/*
 * Converts between RIFF/WAVE bytes and interleaved 16-bit samples. decode_wav() walks the chunks
 * until it meets the sample data, checks the format it collected on the way, and only then fills
 * the output, so a failed call leaves out untouched. Every accepted sample format is reduced to 16
 * bits. encode_wav() writes a fixed 44-byte header followed by the samples.
 */
#include "engine/sound/wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fr {

namespace {

uint32_t read_u32(const uint8_t* p) {
  // Assembled byte by byte, so neither alignment nor the host's byte order matters. The casts come
  // before the shifts so that a high top byte does not overflow a signed int.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t read_u16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(uint8_t(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

bool fail(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

int16_t to_i16(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

bool decode_wav(const uint8_t* data, size_t size, WavData& out, std::string* error) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    return fail(error, "not a RIFF/WAVE file");
  }
  constexpr uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
  uint16_t format = 0, channels = 0, bits = 0, block = 0;
  uint32_t rate = 0;
  bool have_fmt = false;
  const uint8_t* samples = nullptr;
  size_t samples_size = 0;

  size_t pos = 12;
  // A chunk header takes 8 bytes: a four-letter id and a size. The condition also keeps the
  // subtraction for available from wrapping below zero.
  while (pos + 8 <= size) {
    const uint32_t chunk = read_u32(data + pos + 4);
    const uint8_t* body = data + pos + 8;
    const size_t available = size - pos - 8;
    if (std::memcmp(data + pos, "fmt ", 4) == 0) {
      // The fields read below end at byte 16 of the body, so a shorter chunk would be read past
      // its end.
      if (chunk < 16 || chunk > available) return fail(error, "damaged format chunk");
      format = read_u16(body);
      channels = read_u16(body + 2);
      rate = read_u32(body + 4);
      block = read_u16(body + 12);
      bits = read_u16(body + 14);
      if (format == kExtensible) {
        // The extensible layout is 40 bytes long; the code read next lies at offset 24, beyond the
        // plain 16-byte form.
        if (chunk < 40) return fail(error, "damaged format chunk");
        format = read_u16(body + 24);  // the sub-format GUID starts with the format code
      }
      have_fmt = true;
    } else if (std::memcmp(data + pos, "data", 4) == 0) {
      if (!have_fmt) return fail(error, "sample data before the format chunk");
      // Some writers leave the size of a streamed file open; take what is there.
      samples = body;
      samples_size = std::min<size_t>(chunk, available);
      break;
    }
    if (chunk > available) return fail(error, "damaged chunk");
    // Chunks are padded to an even length, and the size does not count the pad byte: a 5-byte
    // chunk advances 8 + 5 + 1 = 14.
    pos += 8 + static_cast<size_t>(chunk) + (chunk & 1u);
  }
  if (!have_fmt) return fail(error, "no format chunk");
  if (!samples) return fail(error, "no sample data");
  if (channels < 1 || channels > 2) return fail(error, "only mono and stereo sounds are supported");
  if (rate < 1000 || rate > 192000) return fail(error, "unsupported sample rate");
  const bool pcm = format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool flt = format == kFloat && bits == 32;
  if (!pcm && !flt) return fail(error, "unsupported sample format");
  const size_t bytes = bits / 8u;
  // The block size is one frame in bytes, for example 3 * 2 = 6 for 24-bit stereo.
  if (block != bytes * channels) return fail(error, "damaged format chunk");

  // Rounds down to whole frames: 15 bytes of 16-bit stereo give 7 samples, then 3 frames, so 6
  // samples. The format checks above keep both divisors above zero.
  const size_t count = samples_size / bytes / channels * channels;
  out.frequency = static_cast<int>(rate);
  out.channels = channels;
  out.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = samples + i * bytes;
    int16_t v = 0;
    if (flt) {
      float f;
      // Copied rather than cast, because the sample may not be aligned for a float.
      std::memcpy(&f, s, 4);
      v = to_i16(f);
    } else if (bits == 8) {
      // 8-bit samples are unsigned with silence at 128: 128 becomes 0 and 255 becomes 127 * 256 =
      // 32512.
      v = static_cast<int16_t>((int(s[0]) - 128) << 8);
    } else {
      // Little-endian signed: the top two bytes are the 16-bit sample.
      v = static_cast<int16_t>(read_u16(s + bytes - 2));
    }
    out.samples[i] = v;
  }
  return true;
}

std::vector<uint8_t> encode_wav(int frequency, int channels, const std::vector<int16_t>& samples) {
  const uint32_t data_size = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_size);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte header: 44 - 8 = 36, plus the samples.
  put_u32(out, 36 + data_size);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_u32(out, 16);
  put_u16(out, 1);
  put_u16(out, static_cast<uint16_t>(channels));
  put_u32(out, static_cast<uint32_t>(frequency));
  // Bytes per second: 22050 Hz mono gives 22050 * 1 * 2 = 44100.
  put_u32(out, static_cast<uint32_t>(frequency * channels * 2));
  put_u16(out, static_cast<uint16_t>(channels * 2));
  put_u16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put_u32(out, data_size);
  for (int16_t s : samples)
    put_u16(out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace fr

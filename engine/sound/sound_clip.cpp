/*
 * Holds decoded 16-bit samples as a clip; from_wav() passes the file bytes to decode_wav() and
 * returns null, with the reason in error, when that fails.
 */
#include "engine/sound/wav.h"
#include "platform/sound.h"

namespace fr {

SoundClip::SoundClip(std::string name, int frequency, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      frequency_(frequency > 0 ? frequency : 1),
      channels_(channels == 2 ? 2 : 1),
      samples_(std::move(samples)) {
  // Drops an incomplete last frame: 7 stereo samples become 7 / 2 * 2 = 6.
  samples_.resize(samples_.size() / static_cast<size_t>(channels_) *
                  static_cast<size_t>(channels_));
}

float SoundClip::length() const {
  // The constructor keeps frequency_ at 1 or more, so this never divides by zero.
  return static_cast<float>(static_cast<double>(frame_count()) / frequency_);
}

std::shared_ptr<SoundClip> SoundClip::from_wav(std::string name, const uint8_t* data, size_t size,
                                               std::string* error) {
  WavData wav;
  if (!decode_wav(data, size, wav, error)) return nullptr;
  return std::make_shared<SoundClip>(std::move(name), wav.frequency, wav.channels,
                                     std::move(wav.samples));
}

}  // namespace fr

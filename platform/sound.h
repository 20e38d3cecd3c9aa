// Sound: clips, the sound sources that play them (2D or placed in the world) and the listener.
//
// The engine keeps every source's playback clock itself, in the frame's real (unscaled) seconds
// times the source's pitch, so that is_playing() and time() answer the same with a sound device,
// with OpenAL's null device, or with none at all: a 1 s clip at pitch 2 stops playing 0.5 s after
// it started. The time scale does not stretch sounds (slow motion lowers pitches instead, as the
// game's sound code does).
//
// Clips are WAV files found by name in the sounds folder (see Audio::sounds_folder()): the asset
// "footsteps_concrete_loop" or "footsteps_concrete_loop.wav" is <sounds folder>/
// footsteps_concrete_loop.wav; a path not found there is looked up under the asset root.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace fr {

// Decoded sound: 16-bit samples, mono or stereo (interleaved).
class SoundClip {
 public:
  SoundClip(std::string name, int frequency, int channels, std::vector<int16_t> samples);
  SoundClip(const SoundClip&) = delete;
  SoundClip& operator=(const SoundClip&) = delete;

  const std::string& name() const { return name_; }
  float length() const;  // seconds
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  size_t frame_count() const { return samples_.size() / static_cast<size_t>(channels_); }
  const std::vector<int16_t>& samples() const { return samples_; }

  // Reads a RIFF/WAVE file's bytes: PCM 8, 16, 24 or 32 bits or 32-bit float, one or two
  // channels. Anything else, or a damaged file, gives null and the reason in error.
  static std::shared_ptr<SoundClip> from_wav(std::string name, const uint8_t* data, size_t size,
                                             std::string* error = nullptr);

  // Room for the backend's copy (an OpenAL buffer); released with the clip.
  mutable std::shared_ptr<void> backend_data;

 private:
  std::string name_;
  int frequency_;
  int channels_;
  std::vector<int16_t> samples_;
};
template <>
struct AssetKind<SoundClip> {
  static constexpr std::string_view name = "clip";
};

// Plays one clip at a time, in 2D (spatialBlend 0) or from its object's position (1).
class AudioSource : public Component {
 public:
  static void declare(Fields<AudioSource>& f);

  float volume = 1;  // 0..1
  float pitch = 1;   // playback speed; clamped to [0.01, 4] when applied
  bool loop = false;
  bool play_on_awake = true;
  bool mute = false;
  float spatial_blend = 0;   // 0: 2D .. 1: fully 3D
  float min_distance = 1;    // full volume up to here (3D)
  float max_distance = 500;  // no further fading beyond this (3D)

  SoundClip* clip() const { return clip_; }
  // A different clip stops the source; setting the clip it has changes nothing.
  void set_clip(SoundClip* clip);

  // Starts the clip from the beginning (again, if it was playing).
  void play();
  // Starts the clip from the beginning after delay seconds of the sound clock (see above).
  void play_delayed(float delay);
  void stop();
  // True from play() (or play_delayed(), delay included) until the clip ends or stop().
  bool is_playing() const;
  // True while a delayed start is still waiting.
  bool is_delayed() const;
  // Seconds into the clip; 0 while waiting and when stopped.
  float time() const;
  // Seconds of the sound clock the whole clip takes at the current pitch (as applied, so
  // clamped); 0 without a clip.
  float playback_length() const;
  void set_time(float seconds);

  void on_enable() override;   // starts the clip when playOnAwake is set
  void on_disable() override;  // stops it
  void on_destroy() override;
  std::string validate() const override;

  // Engine side: brings the clock up to `now` (real seconds of the world's clock).
  void advance(double now);
  // Bumped by every (re)start, so the backend knows when to start its voice again.
  uint32_t start_serial() const { return serial_; }
  uint32_t voice = 0;         // the backend's voice (an OpenAL source), 0 for none
  uint32_t voice_serial = 0;  // the start the voice plays
  int registry_index = -1;

 private:
  enum class State { stopped, waiting, playing };
  double now() const;
  // The clip position at `now` and whether it is still sounding, from the last advance.
  bool project(double now, double& position) const;

  SoundClip* clip_ = nullptr;
  State state_ = State::stopped;
  double start_at_ = 0;  // when a waiting source starts
  double clock_at_ = 0;  // when position_ was true
  double position_ = 0;  // seconds into the clip
  uint32_t serial_ = 0;
};

// The ears of the world, usually on the main camera. The first active one is used; with none,
// the main camera is.
class AudioListener : public Component {
 public:
  static void declare(Fields<AudioListener>& f);
  float volume = 1;  // the master volume of everything heard

  void on_enable() override;
  void on_disable() override;
  int registry_index = -1;
};

// The sound service, as world.audio().
class Audio {
 public:
  virtual ~Audio() = default;
  // Whether sound reaches a device (OpenAL's null device counts); without one the clocks run on
  // and nothing is heard.
  virtual bool has_device() const = 0;
  virtual const std::string& device_name() const = 0;
  // The folder the default clips are read from.
  virtual const std::string& sounds_folder() const = 0;
  // Sources playing or waiting now.
  virtual int playing_count() const = 0;
};

}  // namespace fr

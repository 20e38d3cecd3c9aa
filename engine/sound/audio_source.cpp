// The sound source's own clock: it runs whether or not a device plays the sound.
#include <algorithm>
#include <cmath>

#include "engine/sound/audio_service.h"
#include "platform/sound.h"
#include "platform/world.h"

namespace fr {

namespace {

// The rate stays positive even for a zero or negative pitch, so clocks never run backwards and
// playback_length can divide by it.
double clock_rate(float pitch) {
  return std::isfinite(pitch) ? std::clamp(static_cast<double>(pitch), 0.01, 4.0) : 1.0;
}

}  // namespace

void AudioSource::declare(Fields<AudioSource>& f) {
  f.field("clip", &AudioSource::clip_)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::play_on_awake)
      .field("mute", &AudioSource::mute)
      .field("spatialBlend", &AudioSource::spatial_blend)
      .field("minDistance", &AudioSource::min_distance)
      .field("maxDistance", &AudioSource::max_distance);
}

// The tests are written as negated ranges so that NaN, which fails each comparison, is rejected
// too. An empty string means valid.
std::string AudioSource::validate() const {
  if (!(volume >= 0 && volume <= 1)) return "volume must lie between 0 and 1";
  if (!(spatial_blend >= 0 && spatial_blend <= 1)) return "spatialBlend must lie between 0 and 1";
  if (!(min_distance > 0)) return "minDistance must be positive";
  if (!(max_distance >= min_distance)) return "maxDistance must not be below minDistance";
  return {};
}

// Sounds run in real time, except that they hold while the game is paused.
double AudioSource::now() const {
  return world().time().unpaused_time;
}

// Works out the position at time t without changing the source, and returns whether it still
// plays. From position 1.0 at clock 10, pitch 2 gives 2.0 at time 10.5; a 1.5 second clip has then
// ended, or stands at 0.5 if it loops.
bool AudioSource::project(double t, double& position) const {
  position = 0;
  double p = 0;
  switch (state_) {
    case State::stopped:
      return false;
    case State::waiting:
      // A source waiting to start counts as playing at position 0, provided its clip has any
      // frames.
      if (t < start_at_) return clip_ && clip_->frame_count() > 0;
      // Measured from the planned start, not from the frame that notices it, so a late frame does
      // not shift the sound.
      p = (t - start_at_) * clock_rate(pitch);
      break;
    case State::playing:
      p = position_ + (t - clock_at_) * clock_rate(pitch);
      break;
  }
  const double len = clip_ ? static_cast<double>(clip_->frame_count()) / clip_->frequency() : 0;
  if (len <= 0) return false;
  if (loop) {
    position = std::fmod(p, len);
    return true;
  }
  if (p >= len) return false;
  position = p;
  return true;
}

// Stores the projected position as the new base, so a later pitch change affects only the time
// after it.
void AudioSource::advance(double t) {
  double p = 0;
  if (!project(t, p)) {
    state_ = State::stopped;
    position_ = 0;
    return;
  }
  if (state_ == State::waiting) {
    if (t < start_at_) return;
    state_ = State::playing;
  }
  position_ = p;
  clock_at_ = t;
}

// Setting the same clip again does not interrupt playback.
void AudioSource::set_clip(SoundClip* clip) {
  if (clip == clip_) return;
  stop();
  clip_ = clip;
}

void AudioSource::play() {
  state_ = State::playing;
  position_ = 0;
  clock_at_ = now();
  // Tells the sound service to restart the voice, even if the source was already playing.
  ++serial_;
}

void AudioSource::play_delayed(float delay) {
  state_ = State::waiting;
  position_ = 0;
  // A negative or non-finite delay starts the sound at once.
  start_at_ = now() + (std::isfinite(delay) ? std::max(0.0f, delay) : 0.0f);
  ++serial_;
}

void AudioSource::stop() {
  state_ = State::stopped;
  position_ = 0;
}

bool AudioSource::is_playing() const {
  double p;
  return project(now(), p);
}

bool AudioSource::is_delayed() const {
  return state_ == State::waiting && now() < start_at_ && is_playing();
}

float AudioSource::time() const {
  double p = 0;
  return project(now(), p) ? static_cast<float>(p) : 0.0f;
}

// Time for one pass at the current pitch: a 3 second clip at pitch 2 takes 1.5.
float AudioSource::playback_length() const {
  return clip_ ? static_cast<float>(clip_->length() / clock_rate(pitch)) : 0.0f;
}

void AudioSource::set_time(float seconds) {
  const double t = now();
  // Brings the state up to date first, so an expired delay counts as playing and a finished sound
  // as stopped.
  advance(t);
  if (state_ != State::playing || !clip_) return;
  position_ = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(clip_->length()));
  clock_at_ = t;
  ++serial_;
}

void AudioSource::on_enable() {
  if (AudioService* s = audio_service(world())) s->add(*this);
  if (play_on_awake && clip_) play();
}

// Removal also gives up the voice, so enabling the source again does not resume the old sound.
void AudioSource::on_disable() {
  stop();
  if (AudioService* s = audio_service(world())) s->remove(*this);
}

void AudioSource::on_destroy() {
  if (AudioService* s = audio_service(world())) s->remove(*this);
}

void AudioListener::declare(Fields<AudioListener>& f) {
  f.field("volume", &AudioListener::volume);
}

void AudioListener::on_enable() {
  if (AudioService* s = audio_service(world())) s->add(*this);
}

void AudioListener::on_disable() {
  if (AudioService* s = audio_service(world())) s->remove(*this);
}

}  // namespace fr

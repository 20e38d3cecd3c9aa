/*
 * Keeps OpenAL in step with sources whose clocks run independently of it. At the start of a frame
 * each source's clock is advanced; at the end the listener is placed first and then each source is
 * compared with its voice, which is created, restarted, adjusted or stopped to match. A source's
 * start serial differing from the serial its voice last started with is the signal to restart. The
 * service does not own the registered components, but it does release their voices when they are
 * removed or when it is destroyed.
 */
#include "engine/sound/audio_service.h"

#include <AL/al.h>

#include <algorithm>

#include "platform/log.h"

namespace fr {

namespace {

// The clip's samples in OpenAL, made on first play; it keeps the device open while it lives.
struct AlBuffer {
  ALuint id = 0;
  std::shared_ptr<AlDevice> device;
  // The body runs before the device member is let go, so the context still exists when the buffer
  // is deleted.
  ~AlBuffer() {
    if (id) alDeleteBuffers(1, &id);
  }
};

// The buffer is cached on the clip and shared by the sources that play it. Returns 0 on failure
// and caches nothing, so a later call tries again.
ALuint buffer_of(const SoundClip& clip, const std::shared_ptr<AlDevice>& device) {
  if (auto* b = static_cast<AlBuffer*>(clip.backend_data.get())) return b->id;
  auto b = std::make_shared<AlBuffer>();
  b->device = device;
  // Clears any earlier error, so that the check below reports on this call alone.
  alGetError();
  alGenBuffers(1, &b->id);
  if (alGetError() != AL_NO_ERROR) return 0;
  const ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  // The size is in bytes: 1000 16-bit samples make 2000.
  alBufferData(b->id, format, clip.samples().data(),
               static_cast<ALsizei>(clip.samples().size() * sizeof(int16_t)), clip.frequency());
  if (alGetError() != AL_NO_ERROR) {
    log_warning("sound clip \"" + clip.name() + "\" could not be handed to the sound device");
    return 0;
  }
  clip.backend_data = b;
  return b->id;
}

// The game's space is left-handed; OpenAL's is right-handed.
void to_al(Vec3 v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

// The item stores its own place in the list, and a negative index means it is not registered, so
// adding twice has no effect.
template <class T>
void add_to(std::vector<T*>& list, T& item) {
  if (item.registry_index >= 0) return;
  item.registry_index = static_cast<int>(list.size());
  list.push_back(&item);
}

// Removes in constant time by moving the last entry into the gap, so order is not kept: taking A
// from A, B, C leaves C, B.
template <class T>
void remove_from(std::vector<T*>& list, T& item) {
  if (item.registry_index < 0) return;
  const size_t i = static_cast<size_t>(item.registry_index);
  list[i] = list.back();
  list[i]->registry_index = static_cast<int>(i);
  list.pop_back();
  // Comes last because the item may itself be the last entry, in which case the line above the pop
  // has just given it an index again.
  item.registry_index = -1;
}

}  // namespace

AudioService* audio_service(World& world) {
  return world.find_service<AudioService>();
}

AudioService::AudioService(World& world, std::shared_ptr<AlDevice> device,
                           std::string sounds_folder)
    : world_(world), device_(std::move(device)), sounds_folder_(std::move(sounds_folder)) {}

// Voices are released here, while the device member is still held. The indices are reset because
// the components may outlive this list.
AudioService::~AudioService() {
  for (AudioSource* s : sources_) {
    release_voice(*s);
    s->registry_index = -1;
  }
  for (AudioListener* l : listeners_)
    l->registry_index = -1;
}

const std::string& AudioService::device_name() const {
  static const std::string none;
  return device_ ? device_->name() : none;
}

// Sources still waiting out a delay count as playing, and so do muted ones.
int AudioService::playing_count() const {
  int n = 0;
  for (const AudioSource* s : sources_)
    n += s->is_playing() ? 1 : 0;
  return n;
}

void AudioService::add(AudioSource& source) {
  add_to(sources_, source);
}

// Harmless when repeated: the voice is then 0 and the index negative, so both steps return at
// once.
void AudioService::remove(AudioSource& source) {
  release_voice(source);
  remove_from(sources_, source);
}

void AudioService::add(AudioListener& listener) {
  add_to(listeners_, listener);
}
void AudioService::remove(AudioListener& listener) {
  remove_from(listeners_, listener);
}

void AudioService::sample_input(World& world) {
  // The clocks move first thing in the frame, so everything the frame asks sees them at its time.
  const double now = world.time().unpaused_time;
  for (AudioSource* s : sources_)
    s->advance(now);
}

void AudioService::end_of_frame(World&) {
  if (!device_) return;
  // Must come before the sources, which are placed relative to the listener position stored here.
  sync_listener();
  for (AudioSource* s : sources_)
    sync(*s);
}

// Uses the first active listener in the list, then the main camera, then the origin with default
// axes. Removal reorders the list, so with several active listeners the chosen one can change.
void AudioService::sync_listener() {
  const Transform* ears = nullptr;
  float volume = 1;
  for (const AudioListener* l : listeners_) {
    if (l->object().active_in_hierarchy()) {
      ears = &l->transform();
      volume = l->volume;
      break;
    }
  }
  if (!ears) {
    if (GameObject* cam = world_.main_camera()) ears = &cam->transform();
  }
  listener_position_ = ears ? ears->position() : Vec3(0, 0, 0);
  const Vec3 forward = ears ? ears->forward() : vec3::forward;
  const Vec3 up = ears ? ears->up() : vec3::up;
  // OpenAL takes the orientation as six numbers, forward followed by up.
  ALfloat p[3], o[6];
  to_al(listener_position_, p);
  to_al(forward, o);
  to_al(up, o + 3);
  alListenerfv(AL_POSITION, p);
  alListenerfv(AL_ORIENTATION, o);
  alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
}

void AudioService::sync(AudioSource& s) {
  // Paused, a voice holds where it is and goes on from there when play does.
  if (s.voice) {
    ALint state = 0;
    alGetSourcei(s.voice, AL_SOURCE_STATE, &state);
    if (world_.paused()) {
      if (state == AL_PLAYING) alSourcePause(s.voice);
      return;
    }
    if (state == AL_PAUSED) alSourcePlay(s.voice);
  }
  const SoundClip* clip = s.clip();
  // A delayed source reports that it is playing, so the delay has to be excluded separately.
  const bool sounding = s.is_playing() && !s.is_delayed() && clip && clip->frame_count() > 0;
  if (!sounding) {
    if (s.voice) {
      ALint state = 0;
      // Asked again because the resume above may just have set a paused voice playing. The stopped
      // voice is kept for the next start.
      alGetSourcei(s.voice, AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING) alSourceStop(s.voice);
    }
    return;
  }
  if (!s.voice) {
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    // Out of voices: this source stays silent, its clock runs on.
    if (alGetError() != AL_NO_ERROR) return;
    s.voice = id;
    // One off the current serial, so the block below is sure to load the buffer and start the new
    // voice.
    s.voice_serial = s.start_serial() - 1;
  }
  if (s.voice_serial != s.start_serial()) {
    const ALuint buffer = buffer_of(*clip, device_);
    // The serial stays unequal, so the next frame tries again.
    if (!buffer) return;
    // OpenAL refuses to change the buffer of a playing or paused source, so the voice is stopped
    // first.
    alSourceStop(s.voice);
    alSourcei(s.voice, AL_BUFFER, static_cast<ALint>(buffer));
    // Starts where the source's clock stands, which also makes a seek work through this same path.
    alSourcef(s.voice, AL_SEC_OFFSET, s.time());
    alSourcePlay(s.voice);
    s.voice_serial = s.start_serial();
  }
  alSourcef(s.voice, AL_GAIN, s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f));
  // The same limits as the source's own clock, so voice and clock advance at the same rate.
  alSourcef(s.voice, AL_PITCH, std::clamp(s.pitch, 0.01f, 4.0f));
  alSourcei(s.voice, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  const float blend = std::clamp(s.spatial_blend, 0.0f, 1.0f);
  ALfloat p[3];
  if (blend <= 0) {
    // Relative to the listener at distance zero, the sound keeps its full volume wherever the
    // listener goes.
    alSourcei(s.voice, AL_SOURCE_RELATIVE, AL_TRUE);
    p[0] = p[1] = p[2] = 0;
  } else {
    // Part-3D sources sit between the listener and where they are.
    alSourcei(s.voice, AL_SOURCE_RELATIVE, AL_FALSE);
    // With the listener at x = 0, the source at x = 10 and a blend of 0.5, the voice is placed at
    // x = 5.
    to_al(lerp(listener_position_, s.transform().position(), blend), p);
    alSourcef(s.voice, AL_REFERENCE_DISTANCE, std::max(s.min_distance, 0.01f));
    alSourcef(s.voice, AL_MAX_DISTANCE, std::max(s.max_distance, s.min_distance));
    alSourcef(s.voice, AL_ROLLOFF_FACTOR, 1);
  }
  alSourcefv(s.voice, AL_POSITION, p);
}

void AudioService::release_voice(AudioSource& s) {
  if (!s.voice) return;
  alSourceStop(s.voice);
  // The buffer is detached because OpenAL will not delete one that a source still uses.
  alSourcei(s.voice, AL_BUFFER, 0);
  alDeleteSources(1, &s.voice);
  s.voice = 0;
}

}  // namespace fr

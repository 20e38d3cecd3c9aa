#include "engine/sound/al_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>

#include <cstdlib>
#endif

#include "platform/log.h"

namespace fr {
namespace {

#ifndef __EMSCRIPTEN__
void say_nothing(const char*, int, const char*, int, const char*, ...) {}
#endif

// On a machine without a sound card, ALSA's library and OpenAL Soft print every failed look-up
// of a device to stderr while the device is opened; the game's own one line says it runs silent.
// A user's own ALSOFT_LOGLEVEL is left as it is.
void quiet_sound_libraries() {
#ifndef __EMSCRIPTEN__
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // OpenAL Soft loads ALSA itself; loading it first (and keeping it loaded) lets the handler set
  // here be the one that library uses.
  static void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(say_nothing);
  }
#endif
}

}  // namespace

std::shared_ptr<AlDevice> AlDevice::acquire() {
  static std::weak_ptr<AlDevice> shared;
  if (auto existing = shared.lock()) return existing;

  quiet_sound_libraries();
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    log_info("no sound device: the game runs silent");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    log_warning("the sound device would not start: the game runs silent");
    return nullptr;
  }
  // Sources fade from their minimum to their maximum distance like a real sound does, then hold.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);

  std::shared_ptr<AlDevice> d(new AlDevice());
  d->device_ = device;
  d->context_ = context;
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  d->name_ = name ? name : "";
  shared = d;
  return d;
}

AlDevice::~AlDevice() {
  // The context must stop being current before it is destroyed, and alcCloseDevice fails while the
  // device still has contexts.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

}  // namespace fr

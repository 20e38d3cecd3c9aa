/*
 * Opens the default OpenAL device with one current context and hands out shared ownership of the
 * pair. The static weak_ptr finds an open device without keeping it alive, so it closes when the
 * last holder lets go and the next acquire opens it anew. Each failure path releases what was
 * already opened.
 */
#include "engine/sound/al_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "platform/log.h"

namespace fr {

std::shared_ptr<AlDevice> AlDevice::acquire() {
  static std::weak_ptr<AlDevice> shared;
  if (auto existing = shared.lock()) return existing;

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

  // The private constructor rules out std::make_shared.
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

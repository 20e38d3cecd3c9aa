// The sound service: keeps the list of sources and listeners, runs their playback clocks at the
// start of every frame and, with a device, mirrors them into OpenAL voices at the end of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sound/al_device.h"
#include "platform/sound.h"
#include "platform/world.h"

namespace fr {

class AudioService : public Service, public Audio {
 public:
  AudioService(World& world, std::shared_ptr<AlDevice> device, std::string sounds_folder);
  ~AudioService() override;

  // Audio
  bool has_device() const override { return device_ != nullptr; }
  const std::string& device_name() const override;
  const std::string& sounds_folder() const override { return sounds_folder_; }
  int playing_count() const override;

  // Service
  void sample_input(World& world) override;
  void end_of_frame(World& world) override;

  void add(AudioSource& source);
  void remove(AudioSource& source);
  void add(AudioListener& listener);
  void remove(AudioListener& listener);

 private:
  void sync_listener();
  void sync(AudioSource& source);
  void release_voice(AudioSource& source);

  World& world_;
  std::shared_ptr<AlDevice> device_;
  std::string sounds_folder_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  Vec3 listener_position_{0, 0, 0};
};

// The world's sound service, or null.
AudioService* audio_service(World& world);

}  // namespace fr

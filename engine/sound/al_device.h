// The OpenAL device and context, shared by every world of the process (OpenAL has one current
// context per process). Buffers hold on to it so it outlives the clips that use it.
#pragma once

#include <memory>
#include <string>

namespace fr {

class AlDevice {
 public:
  // The open device, opened now if need be; null when there is none (no sound hardware, or the
  // driver list names none that works).
  static std::shared_ptr<AlDevice> acquire();
  ~AlDevice();
  AlDevice(const AlDevice&) = delete;
  AlDevice& operator=(const AlDevice&) = delete;

  const std::string& name() const { return name_; }

 private:
  AlDevice() = default;
  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  std::string name_;
};

}  // namespace fr

// The animation service: keeps the active animators and advances them at the frame's animation
// update, loads controllers and clips, and holds the hook types the game registered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/animator_runtime.h"
#include "engine/animation/clip.h"
#include "platform/animation.h"
#include "platform/world.h"

namespace fr::anim {

class AnimationSystem final : public Service, public Animation {
 public:
  explicit AnimationSystem(World& world);

  void animation_update(World& world) override;

  void add_hook_type(HookType type) override;
  const HookType* find_hook_type(std::string_view name) const override;
  AnimatorController& controller(const std::string& path) override;
  AnimatorController& load_controller(const std::string& path, std::string_view json) override;

  // A clip file by asset path ("anim/clips/climb.json"), loaded once.
  std::shared_ptr<const Clip> clip(const std::string& path);

  void add(Animator& animator);
  void remove(Animator& animator);

  // Counts animation updates. A request remembers the count at which it was made and starts at
  // the first update after it, so that a cross-fade asked for by a hook during an update waits
  // for the next frame whichever animator the update reaches first.
  uint64_t serial() const { return serial_; }

  std::unique_ptr<AnimatorController> parse(const std::string& path, std::string_view json);

 private:
  World& world_;
  std::vector<std::unique_ptr<HookType>> hooks_;
  std::vector<std::pair<std::string, std::shared_ptr<const Clip>>> clips_;
  std::vector<Animator*> animators_;  // null entries are removed after the update
  bool compact_ = false;
  uint64_t serial_ = 0;
  PoseScratch scratch_;
};

// The world's animation system, or null when none is installed.
AnimationSystem* system_of(World& world);

}  // namespace fr::anim

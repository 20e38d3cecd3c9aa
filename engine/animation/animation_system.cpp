/*
 * Turns asset paths into controllers and clips, and steps the enabled animators once per animation
 * update. The constructor registers a loader with the world, so controller() only asks the world
 * for an asset; the loader then runs parse(), which resolves hook names and clip paths through
 * this same system. Each update raises the serial before it visits an animator, which makes
 * requests queued earlier due, and plants the feet after the pose. Animators are held as raw
 * pointers, so each must be removed before it is destroyed.
 */
#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/animation/animator_runtime.h"
#include "engine/animation/controller.h"
#include "engine/animation/foot_planting.h"
#include "engine/files/asset_path.h"
#include "engine/scene_io/load_error.h"
#include "platform/files.h"

namespace fr::anim {

AnimationSystem::AnimationSystem(World& world) : world_(world) {
  // The loader captures this system, which therefore has to live for as long as the world may load
  // a controller.
  world.register_asset_loader("controller", [this](World& w, const std::string& path) {
    std::string why;
    std::optional<std::string> text =
        read_text_file(w.asset_root + "/" + path, kMaxDataFileBytes, &why);
    if (!text) throw LoadError(path + ": cannot read the controller file: " + why);
    // The shared_ptr<void> takes over the typed deleter, so the controller is still destroyed as
    // an AnimatorController.
    return std::shared_ptr<void>(parse(path, *text));
  });
}

namespace {

// A function-local static is built on first use, so hook types can be registered during static
// initialisation of another source file.
std::vector<std::unique_ptr<HookType>>& global_hooks() {
  static std::vector<std::unique_ptr<HookType>> hooks;
  return hooks;
}

}  // namespace

AnimationSystem* system_of(World& world) {
  return world.has_animation() ? static_cast<AnimationSystem*>(&world.animation()) : nullptr;
}

// A type with a known name is overwritten in place, so pointers from find_hook_type stay valid and
// show the new contents. Each type has its own heap block for the same reason: growth of the
// vector doesn't move it.
void AnimationSystem::add_hook_type(HookType type) {
  for (auto& h : hooks_) {
    if (h->name == type.name) {
      *h = std::move(type);
      return;
    }
  }
  hooks_.push_back(std::make_unique<HookType>(std::move(type)));
}

// The system's own types come first and so hide a global type of the same name.
const HookType* AnimationSystem::find_hook_type(std::string_view name) const {
  for (const auto& h : hooks_) {
    if (h->name == name) return h.get();
  }
  return find_global_hook_type(name);
}

std::unique_ptr<AnimatorController> AnimationSystem::parse(const std::string& path,
                                                           std::string_view json) {
  ControllerLoader loader(
      world_, [this](std::string_view name) { return find_hook_type(name); },
      [this](const std::string& clip_path) { return clip(clip_path); });
  return loader.load(path, json);
}

AnimatorController& AnimationSystem::controller(const std::string& path) {
  return *static_cast<AnimatorController*>(world_.asset("controller", path));
}

AnimatorController& AnimationSystem::load_controller(const std::string& path,
                                                     std::string_view json) {
  std::shared_ptr<AnimatorController> c = parse(path, json);
  // Taken before the move, which leaves `c` empty.
  AnimatorController& ref = *c;
  world_.adopt_asset("controller", path, std::move(c));
  return ref;
}

std::shared_ptr<const Clip> AnimationSystem::clip(const std::string& path) {
  for (const auto& [p, c] : clips_) {
    if (p == path) return c;
  }
  if (std::string problem = asset_path_problem(path); !problem.empty()) {
    throw LoadError(path + ": " + problem);
  }
  std::string why;
  std::optional<std::string> text =
      read_text_file(world_.asset_root + "/" + path, kMaxDataFileBytes, &why);
  if (!text) throw LoadError(path + ": cannot read the clip file: " + why);
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {  // syntax, and numbers beyond a double
    throw LoadError(path + ": not valid JSON: " + e.what());
  }
  std::shared_ptr<const Clip> c = parse_clip(doc, path);
  // Reached only when reading and parsing succeeded, so a failed clip is not remembered and the
  // next call tries the file again.
  clips_.emplace_back(path, c);
  return c;
}

void AnimationSystem::add(Animator& animator) {
  // A second entry would advance the animator twice per frame.
  if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end()) {
    animators_.push_back(&animator);
  }
}

void AnimationSystem::remove(Animator& animator) {
  // The slot is nulled, not erased: a hook may disable an animator in the middle of the update,
  // and erasing would shift the later ones under the loop's index.
  auto it = std::find(animators_.begin(), animators_.end(), &animator);
  if (it == animators_.end()) return;
  *it = nullptr;
  compact_ = true;
}

void AnimationSystem::animation_update(World& world) {
  // With the count going from 7 to 8, a request stamped 7 starts in this update, while one a hook
  // makes now is stamped 8 and waits for 9.
  ++serial_;
  const float dt = world.time().delta_time;
  // Animators enabled by a hook during this update wait for the next one.
  const size_t count = animators_.size();
  // Indexing survives a hook that enables an animator, since the push_back may reallocate the
  // vector.
  for (size_t i = 0; i < count; ++i) {
    Animator* a = animators_[i];
    if (!a) continue;
    AnimatorRuntime* rt = a->runtime();
    if (!rt) continue;
    update_animator(*a, *rt, dt * a->speed(), serial_, scratch_);
    if (FootPlanting* feet = a->get_component<FootPlanting>()) {
      if (feet->enabled()) plant_feet(*feet, *rt, dt * a->speed());
    }
  }
  if (compact_) {
    std::erase(animators_, nullptr);
    compact_ = false;
  }
}

}  // namespace fr::anim

namespace fr {

void add_global_hook_type(HookType type) {
  for (auto& h : anim::global_hooks()) {
    if (h->name == type.name) {
      *h = std::move(type);
      return;
    }
  }
  anim::global_hooks().push_back(std::make_unique<HookType>(std::move(type)));
}

const HookType* find_global_hook_type(std::string_view name) {
  for (const auto& h : anim::global_hooks()) {
    if (h->name == name) return h.get();
  }
  return nullptr;
}

}  // namespace fr

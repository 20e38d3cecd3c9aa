// Binding a controller's channels to the bone objects of a figure.
#include <algorithm>

#include "engine/animation/animator_runtime.h"
#include "platform/log.h"

namespace fr::anim {
namespace {

// Searches depth first and below `t` only, so with duplicate names the first match in child order
// wins, even when it lies deeper than a later one. Destroyed objects are skipped with everything
// under them.
Transform* find_named(Transform& t, std::string_view name) {
  for (Transform* c : t.children()) {
    if (c->object().destroyed()) continue;
    if (c->object().name() == name) return c;
    if (Transform* found = find_named(*c, name)) return found;
  }
  return nullptr;
}

// Walks from the bone up to the root, so naming one bone in a mask includes all bones below it.
// The root is compared as an empty name, not by its object's name.
bool in_mask(const std::vector<std::string>& mask, const Transform& bone, const Transform& root) {
  for (const Transform* t = &bone; t; t = t->parent()) {
    std::string_view name = t == &root ? std::string_view() : std::string_view(t->object().name());
    if (std::find(mask.begin(), mask.end(), name) != mask.end()) return true;
    if (t == &root) break;
  }
  return false;
}

}  // namespace

void bind_bones(Animator& animator, AnimatorRuntime& rt) {
  // Set before the search, so a missing avatar or bone is not looked for again on every update;
  // `rebind` asks for a new try.
  rt.bound = true;
  rt.any_bone = false;
  Transform* root = animator.avatar().empty() ? &animator.transform()
                                              : animator.transform().find(animator.avatar());
  if (!root && rt.first_report(animator.avatar())) {
    log_warning("Animator on \"" + animator.object().path() + "\": no avatar \"" +
                animator.avatar() + "\" below it");
  }
  const AnimatorController& c = *rt.controller;
  for (size_t ch = 0; ch < rt.bones.size(); ++ch) {
    AnimatorRuntime::Bone& bone = rt.bones[ch];
    const std::string& name = c.channels[ch];
    Transform* t = !root ? nullptr : name.empty() ? root : find_named(*root, name);
    if (!t) {
      // A channel without a bone gets a null transform, which sampling and posing both skip.
      bone = AnimatorRuntime::Bone{};
      continue;
    }
    // A bone bound before keeps its rest pose: its current pose is the animation's.
    if (bone.object.get() != &t->object()) {
      bone.object.reset(&t->object());
      bone.rest_position = bone.written_position = t->local_position();
      bone.rest_rotation = bone.written_rotation = t->local_rotation();
    }
    bone.transform = t;
    bone.layers = 0;
    for (size_t l = 0; l < c.layers.size(); ++l) {
      const auto& mask = c.layers[l].mask;
      // A layer with no mask moves every bone.
      if (mask.empty() || in_mask(mask, *t, *root)) bone.layers |= 1u << l;
    }
    rt.any_bone = true;
  }
}

}  // namespace fr::anim

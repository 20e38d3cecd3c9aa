/*
 * Registers the animation components by name, then hands a world its animation system, owned as a
 * service and also set as a plain pointer.
 */
#include "engine/animation/install.h"

#include "engine/animation/animation_system.h"
#include "engine/animation/animator_watch.h"

namespace fr {

void register_animation_types() {
  register_type<Animator>("Animator");
  register_type<Mannequin>("Mannequin");
  register_type<BoneAttachment>("BoneAttachment");
  register_type<FootPlanting>("FootPlanting");
  register_animator_watch();
}

void install_animation(World& world) {
  register_animation_types();
  auto system = std::make_unique<anim::AnimationSystem>(world);
  // The pointer must be taken before the move below leaves `system` null.
  world.set_animation(system.get());
  world.add_service(std::move(system));
}

}  // namespace fr

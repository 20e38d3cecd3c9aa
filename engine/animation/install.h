// Setting up the animation service in a world, and registering its component types.
#pragma once

#include "platform/world.h"

namespace fr {

// Registers "Animator", "Mannequin" and "BoneAttachment" for scene files.
void register_animation_types();

// Adds the animation service to the world (as world.animation()) with the asset loader for
// controllers ("controller" kind, paths such as "anim/player.json" below the asset root).
void install_animation(World& world);

}  // namespace fr

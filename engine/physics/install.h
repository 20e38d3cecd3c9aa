// Putting physics into a world: the component types scene files name, and the service.
#pragma once

#include "platform/world.h"

namespace fr {

// "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "CharacterController" and
// "Rigidbody" (idempotent).
void register_physics_types();

// Adds the physics service to the world and makes it world.physics() (once per world).
void install_physics(World& world);

}  // namespace fr

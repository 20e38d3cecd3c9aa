/*
 * Registers the physics component types and gives a world a single PhysicsService, handed over as
 * an owned service and also set as a raw pointer.
 */
#include "engine/physics/install.h"

#include <memory>

#include "engine/physics/physics_service.h"
#include "engine/physics/rigidbody_watch.h"

namespace fr {

void register_physics_types() {
  register_type<BoxCollider>("BoxCollider");
  register_type<SphereCollider>("SphereCollider");
  register_type<CapsuleCollider>("CapsuleCollider");
  register_type<MeshCollider>("MeshCollider");
  register_type<CharacterController>("CharacterController");
  register_type<Rigidbody>("Rigidbody");
  register_rigidbody_watch();
}

void install_physics(World& world) {
  // A repeat call on the same world ends here, before a second service is built.
  if (world.find_service<PhysicsService>()) return;
  register_physics_types();
  auto service = std::make_unique<PhysicsService>(world);
  // Must precede the std::move below, which leaves service null and get() with nothing to return.
  world.set_physics(service.get());
  world.add_service(std::move(service));
}

}  // namespace fr

// Bullet shapes for the collider components, built at the scale of their object.
#pragma once

#include <memory>

#include <btBulletCollisionCommon.h>

#include "engine/physics/physics_body.h"

namespace fr {

// The shape of c at its object's lossy scale; a mesh collider's triangles go into mesh.
std::unique_ptr<btCollisionShape> make_shape(const Collider& c, Vec3 scale,
                                             std::unique_ptr<CollisionMeshData>& mesh);
// The collider's centre in its object's local space.
Vec3 local_center(const Collider& c);

}  // namespace fr

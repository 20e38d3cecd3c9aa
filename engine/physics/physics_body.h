// The collision world's record of one collider or rigid body: its Bullet shape and object, how
// it moves and which layer filters it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <btBulletCollisionCommon.h>

#include "platform/physics.h"

namespace fr {

enum class Motion : uint8_t {
  fixed,      // a collider without a rigid body: moves only when code moves its object
  kinematic,  // the character mover, a kinematic body, a trigger riding on a body
  dynamic,    // a simulated rigid body
};

// The triangles of a mesh collider, kept alive for Bullet's mesh shape that points into them.
struct CollisionMeshData {
  std::vector<btVector3> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> array;
};

struct PhysicsBody {
  uint32_t id = 0;
  size_t index = 0;              // position in the service's list
  GameObject* owner = nullptr;   // the object of the collider or body
  Collider* collider = nullptr;  // set for a collider's record
  CharacterController* mover = nullptr;
  Rigidbody* rigidbody = nullptr;  // set for a rigid body's record
  // For a collider: the record of the body it belongs to. A child's shape lives in that body's
  // compound shape; a rider (trigger or mesh on a body) is its own object that follows along.
  PhysicsBody* body = nullptr;
  bool child = false;
  int child_index = -1;
  std::vector<PhysicsBody*> children;  // for a body: the collider record of each compound child

  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<CollisionMeshData> mesh;
  std::unique_ptr<btCollisionObject> object;  // null for compound children
  btTransform child_transform = btTransform::getIdentity();

  Motion motion = Motion::fixed;
  bool trigger = false;
  bool in_world = false;
  int layer = 0;
  uint64_t stamp = 0;  // the owner's transform stamp when this record last matched it
  Vec3 scale{1, 1, 1};
  Vec3 pre_velocity{0, 0, 0};  // a dynamic body's velocity before the current step

  btRigidBody* rigid() const {
    return rigidbody ? static_cast<btRigidBody*>(object.get()) : nullptr;
  }
};

inline PhysicsBody* body_of(const btCollisionObject* o) {
  return o ? static_cast<PhysicsBody*>(o->getUserPointer()) : nullptr;
}

}  // namespace fr

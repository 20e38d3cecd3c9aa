// The collision world's ray, sweep and contact tests, made as Bullet makes them (the same
// broadphase walk, the same casts and pair tests against each collider, the same results handed
// to the same callbacks), with the cast or pair test against a box, sphere or capsule remembered.
// That cast is a pure function of the ray or the swept shape, the collider's shape and placement
// and the nearest hit so far; characters standing still ask the very same ones frame after frame,
// and a remembered answer is the answer Bullet gives, bit for bit.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/memo_ring.h"

namespace fr {

class ConvexMemo {
 public:
  ConvexMemo();
  // Grows the memory (forgetting what it held) to suit a world of that many colliders.
  void fit(size_t colliders);

  // btCollisionWorld::rayTest and convexSweepTest, through the memory.
  void ray_test(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                btCollisionWorld::RayResultCallback& callback);
  void sweep_test(btCollisionWorld& world, const btConvexShape& shape, const btTransform& from,
                  const btTransform& to, btCollisionWorld::ConvexResultCallback& callback,
                  btScalar allowed_penetration);

  // The convex branch of Bullet's test of one collider, remembered when its shape is a box,
  // sphere or capsule; others take Bullet's own path.
  void ray_single(const btTransform& from, const btTransform& to, btCollisionObject& object,
                  btCollisionWorld::RayResultCallback& callback);
  // The walk's test of a collider's leaf and then of the collider, for a ray, as though the walk
  // had reached it, for each of the colliders in turn until the callback's closest fraction is 0
  // (its ray has hit for good): the place of the one that ended the ray, or count.
  size_t ray_first(const btVector3& from, const btVector3& to, btCollisionObject* const* objects,
                   size_t count, btCollisionWorld::RayResultCallback& callback);
  void sweep_single(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                    btCollisionObject& object, btCollisionWorld::ConvexResultCallback& callback,
                    btScalar allowed_penetration);

  // btCollisionWorld::contactTest through the memory: the pair test of a box, sphere or capsule
  // against one is a pure function of both shapes, their placements and the callback's distance
  // threshold, so the contact point it hands the callback (when it hands at most one) is
  // remembered and handed again; other pairs take Bullet's own pair test.
  void contact_test(btCollisionWorld& world, btCollisionObject& query,
                    btCollisionWorld::ContactResultCallback& callback);
  void contact_single(btCollisionWorld& world, btCollisionObject& query, btCollisionObject& object,
                      btCollisionWorld::ContactResultCallback& callback);

  // Off: every cast and pair test is computed (for comparisons).
  void set_enabled(bool on) { enabled_ = on; }
  uint64_t recalled() const { return recalled_; }
  uint64_t computed() const { return computed_; }

  // Everything a cast's answer depends on, as the bits of its floats (a ray's key ends in zeros
  // where a sweep's names its second shape, so the two never meet).
  static constexpr int kKeyWords = 36;
  using Key = std::array<uint32_t, kKeyWords>;
  // A pair test's: the threshold, both placements and both shapes (and three zeros).
  static constexpr int kContactKeyWords = 44;
  using ContactKey = std::array<uint32_t, kContactKeyWords>;

 private:
  // The key's hash and the answer first: an entry holding another cast is told by one cache line,
  // and a whole entry fills exactly three.
  struct alignas(64) Entry {
    uint64_t tag = 0;  // the key's hash, never 0 once used
    uint32_t hit = 0;
    btScalar fraction = 0;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
    Key key{};
  };
  static_assert(sizeof(Entry) == 192);

  // A pair test's answer: no contact point, or the one handed to the callback with the order
  // of the two objects and their part and child indices.
  struct alignas(64) ContactEntry {
    uint64_t tag = 0;  // the key's hash, never 0 once used
    uint32_t points = 0;
    uint32_t query_first = 0;
    int part0 = 0, index0 = 0, part1 = 0, index1 = 0;
    ContactKey key{};
    btManifoldPoint point;
  };

  // The entry holding the cast's answer, or a new one (holds false) for the caller to fill.
  Entry& slot(const Key& key, bool& holds);

  // In the order they were first asked (or last renewed): a frame that asks the casts and
  // tests of the frame before, in its order, reads each ring in sequence.
  MemoRing<Entry> entries_;
  MemoRing<ContactEntry> contacts_;
  bool enabled_ = true;
  uint64_t recalled_ = 0;
  uint64_t computed_ = 0;
};

}  // namespace fr

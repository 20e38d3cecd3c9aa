/*
 * Skips Bullet's convex pair test for two colliders that have not moved since it last ran, leaving
 * the contact points already in their manifold. install() copies the stock test's settings and
 * registers this factory in its place; the dispatcher then has CreateCollisionAlgorithm() build
 * one algorithm per pair, which keeps the placements and contact count of its last test.
 * construction_info() has to size the dispatcher's pool before any of these are built.
 */
#include "engine/physics/resting_pairs.h"

#include <array>

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

#include "engine/physics/float_key.h"

namespace fr {
namespace {

// Both colliders' placements and shapes: a transform's twelve floats as bits and the shape's
// address (a collider given a new shape leaves the broadphase, and its pairs with it, anyway).
using Placement = std::array<uint32_t, 2 * (12 + 2)>;

void put(KeyWriter<Placement>& w, const btCollisionObjectWrapper& c) {
  w.put(c.getWorldTransform());
  // Split into two 32-bit words, so 12 floats and 2 words make 14 per collider and 28 for the
  // pair, exactly filling a Placement.
  const auto shape = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(c.getCollisionShape()));
  w.put(static_cast<uint32_t>(shape));
  w.put(static_cast<uint32_t>(shape >> 32));
}

Placement placement(const btCollisionObjectWrapper& a, const btCollisionObjectWrapper& b) {
  Placement p;
  KeyWriter<Placement> w{p};
  put(w, a);
  put(w, b);
  return p;
}

// Nothing pushes the two apart, so only the trigger events read their points.
bool without_response(const btCollisionObjectWrapper& a, const btCollisionObjectWrapper& b) {
  return !a.getCollisionObject()->hasContactResponse() ||
         !b.getCollisionObject()->hasContactResponse();
}

}  // namespace

class RestingPairAlgorithm : public btConvexConvexAlgorithm {
 public:
  RestingPairAlgorithm(RestingPairs& owner, btCollisionAlgorithmConstructionInfo& info,
                       const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1)
      : btConvexConvexAlgorithm(info.m_manifold, info, body0, body1, owner.depth_solver_,
                                owner.perturbations_, owner.perturbation_threshold_),
        owner_(owner),
        own_manifold_(info.m_manifold == nullptr) {}

  void processCollision(const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                        btManifoldResult* out) override {
    // A compound's children share one manifold that others fill as well: always tested.
    bool watched = own_manifold_ && owner_.enabled_ && without_response(*body0, *body1);
    if (!watched) {
      // An unwatched test may change the points without updating last_. Were this left true, a
      // pair tested at P, then unwatched at Q, then watched back at P would match and keep Q's
      // points.
      tested_ = false;
      btConvexConvexAlgorithm::processCollision(body0, body1, info, out);
      return;
    }
    Placement now = placement(*body0, *body1);
    const btPersistentManifold* m = getManifold();
    // The count catches a manifold emptied or trimmed since the test: 4 points remembered against
    // 0 now tests again, though neither collider moved.
    if (tested_ && m && m->getNumContacts() == contacts_ && same_key(now, last_)) {
      ++owner_.recalled_;
      return;
    }
    btConvexConvexAlgorithm::processCollision(body0, body1, info, out);
    last_ = now;
    // Read only after the test, since Bullet's algorithm creates its manifold on the first run and
    // the count may change in it.
    contacts_ = getManifold()->getNumContacts();
    tested_ = true;
  }

 private:
  RestingPairs& owner_;
  bool own_manifold_;
  bool tested_ = false;
  int contacts_ = 0;
  Placement last_{};
};

btDefaultCollisionConstructionInfo RestingPairs::construction_info() {
  btDefaultCollisionConstructionInfo info;
  // Pool elements have a fixed size, and this class is larger than the Bullet algorithm it
  // extends.
  info.m_customCollisionAlgorithmMaxElementSize = sizeof(RestingPairAlgorithm);
  return info;
}

void RestingPairs::install(btDefaultCollisionConfiguration& config,
                           btCollisionDispatcher& dispatcher) {
  // Two capsules take Bullet's general convex pair test; so does every pair that uses it.
  btCollisionAlgorithmCreateFunc* convex =
      config.getCollisionAlgorithmCreateFunc(CAPSULE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE);
  auto* bullet = static_cast<btConvexConvexAlgorithm::CreateFunc*>(convex);
  depth_solver_ = bullet->m_pdSolver;
  perturbations_ = bullet->m_numPerturbationIterations;
  perturbation_threshold_ = bullet->m_minimumPointsPerturbationThreshold;
  for (int a = 0; a < MAX_BROADPHASE_COLLISION_TYPES; ++a) {
    for (int b = 0; b < MAX_BROADPHASE_COLLISION_TYPES; ++b) {
      if (config.getCollisionAlgorithmCreateFunc(a, b) == convex) {
        // The dispatcher keeps this bare pointer, so this object must outlive it.
        dispatcher.registerCollisionCreateFunc(a, b, this);
      }
    }
  }
}

btCollisionAlgorithm* RestingPairs::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
  void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(RestingPairAlgorithm));
  return new (memory) RestingPairAlgorithm(*this, info, body0, body1);
}

}  // namespace fr

/*
 * Answers ray casts, convex sweeps and contact tests on a Bullet world, and remembers the
 * narrow-phase result for each pair of query and collider. A query walks the broadphase with one
 * of the callbacks below, which filters each object and passes it to ray_single, sweep_single or
 * contact_single. These build a key from the poses, shapes and limits, then either replay the
 * stored result or compute and store it. Shapes the key cannot describe go straight to Bullet. The
 * caller's callback runs on remembered hits too and may start another query, so no stored entry
 * may be relied on after it has been called.
 */
#include "engine/physics/convex_memo.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btSubSimplexConvexCast.h>
#include <LinearMath/btAabbUtil2.h>
#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/physics/float_key.h"

namespace fr {
namespace {

// Room for this many casts per collider in the world, within bounds.
constexpr size_t kEntriesPerCollider = 32;
// Both bounds are powers of two, as is the rounded size in fit(), so the entry count is always one
// as well.
constexpr size_t kMinEntries = size_t{1} << 10;
constexpr size_t kMaxEntries = size_t{1} << 16;
// Room for this many pair tests per collider, within bounds.
constexpr size_t kContactsPerCollider = 8;
// This minimum lasts up to 32 colliders, since 32 * 8 = 256.
constexpr size_t kMinContacts = size_t{1} << 8;
constexpr size_t kMaxContacts = size_t{1} << 14;

// The casts start from a turned-free pose, which the key then leaves out.
bool unturned(const btTransform& t) {
  // The comparison is exact on purpose: the sweep key holds only origins, so even a slightly
  // turned pose would share an entry with the unturned one.
  return t.getBasis() == btMatrix3x3::getIdentity();
}

// Bullet's broadphase callbacks of btCollisionWorld::rayTest and convexSweepTest, with the same
// set-up, testing each collider through the memory.
struct MemoRay final : btBroadphaseRayCallback {
  MemoRay(ConvexMemo& m, const btVector3& from, const btVector3& to,
          btCollisionWorld::RayResultCallback& cb)
      : memo(m), result(cb) {
    from_trans.setIdentity();
    from_trans.setOrigin(from);
    to_trans.setIdentity();
    to_trans.setOrigin(to);
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      // A zero component would divide by zero, so a huge value stands in. A ray straight down z
      // gets (huge, huge, -1), with only the third sign set.
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0;
    }
    // The direction has unit length, so this is the length of the ray, the unit in which the box
    // tests measure.
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    // Nothing can be nearer than fraction 0, so a callback can end the query by setting it.
    if (result.m_closestHitFraction == btScalar(0)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // The filter is asked every time, before the memory, so its answer is never part of a stored
    // result and may change between queries.
    if (result.needsCollision(object->getBroadphaseHandle())) {
      memo.ray_single(from_trans, to_trans, *object, result);
    }
    return true;
  }
  ConvexMemo& memo;
  btCollisionWorld::RayResultCallback& result;
  btTransform from_trans, to_trans;
};

// Holds the shape and both poses by reference, so it must not outlive the sweep_test call that
// makes it.
struct MemoSweep final : btBroadphaseRayCallback {
  MemoSweep(ConvexMemo& m, const btConvexShape& s, const btTransform& f, const btTransform& t,
            btCollisionWorld::ConvexResultCallback& cb, btScalar allowed)
      : memo(m), shape(s), from(f), to(t), result(cb), allowed_penetration(allowed) {
    const btVector3 unnormalized = to.getOrigin() - from.getOrigin();
    // A sweep that goes nowhere has no direction to normalize. It gets a zero direction and zero
    // length, and can still meet the boxes around its start.
    const btVector3 dir = unnormalized.fuzzyZero() ? btVector3(0, 0, 0) : unnormalized.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0;
    }
    m_lambda_max = dir.dot(unnormalized);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    if (result.m_closestHitFraction == btScalar(0)) return false;
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (result.needsCollision(object->getBroadphaseHandle())) {
      memo.sweep_single(shape, from, to, *object, result, allowed_penetration);
    }
    return true;
  }
  ConvexMemo& memo;
  const btConvexShape& shape;
  const btTransform& from;
  const btTransform& to;
  btCollisionWorld::ConvexResultCallback& result;
  btScalar allowed_penetration;
};

// Bullet's broadphase callback of btCollisionWorld::contactTest, testing each pair through the
// memory.
struct MemoContacts final : btBroadphaseAabbCallback {
  MemoContacts(ConvexMemo& m, btCollisionWorld& w, btCollisionObject& q,
               btCollisionWorld::ContactResultCallback& cb)
      : memo(m), world(w), query(q), result(cb) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // The query object may itself be in the world and would otherwise be tested against itself.
    if (object == &query) return true;
    if (result.needsCollision(object->getBroadphaseHandle())) {
      memo.contact_single(world, query, *object, result);
    }
    return true;
  }
  ConvexMemo& memo;
  btCollisionWorld& world;
  btCollisionObject& query;
  btCollisionWorld::ContactResultCallback& result;
};

// Hands Bullet's contact points on to the callback, noting the first of them.
struct ContactRecorder final : btCollisionWorld::ContactResultCallback {
  // Bullet reads the filter and distance threshold from the callback it is given, which is this
  // one. Without the copies, the test would run with the defaults instead of the caller's values.
  ContactRecorder(btCollisionWorld::ContactResultCallback& cb, const btCollisionObject& q)
      : result(cb), query(q) {
    m_collisionFilterGroup = cb.m_collisionFilterGroup;
    m_collisionFilterMask = cb.m_collisionFilterMask;
    m_closestDistanceThreshold = cb.m_closestDistanceThreshold;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0,
                           int index0, const btCollisionObjectWrapper* w1, int part1,
                           int index1) override {
    // The point is copied before it is handed on, because the callback gets it by reference and
    // may alter it. Bullet may pass the two objects in either order, so query_first notes which
    // side the query was on.
    if (points++ == 0) {
      first = cp;
      query_first = w0->getCollisionObject() == &query;
      parts[0] = part0;
      parts[1] = index0;
      parts[2] = part1;
      parts[3] = index1;
    }
    return result.addSingleResult(cp, w0, part0, index0, w1, part1, index1);
  }
  btCollisionWorld::ContactResultCallback& result;
  const btCollisionObject& query;
  int points = 0;
  btManifoldPoint first;
  bool query_first = false;
  int parts[4] = {};
};

}  // namespace

ConvexMemo::ConvexMemo() : entries_(kMinEntries), contacts_(kMinContacts) {}

// Sizes each table to the next power of two, within its bounds, and never shrinks it. For 100
// colliders, 3200 casts round up to 4096 entries and 800 pair tests to 1024. Zero colliders ask
// for one entry, which changes nothing.
void ConvexMemo::fit(size_t colliders) {
  const size_t wanted = std::min(std::bit_ceil(colliders * kEntriesPerCollider), kMaxEntries);
  if (wanted > entries_.size()) entries_.reset(wanted);
  const size_t pairs = std::min(std::bit_ceil(colliders * kContactsPerCollider), kMaxContacts);
  if (pairs > contacts_.size()) contacts_.reset(pairs);
}

// Returns the remembered entry, or a new one with holds set to false, which the caller must then
// fill. With enabled_ off the lookup is skipped, so each cast is computed anew.
ConvexMemo::Entry& ConvexMemo::slot(const Key& key, bool& holds) {
  uint64_t tag = 0;
  Entry* known = enabled_ ? entries_.find(key, tag) : nullptr;
  holds = known != nullptr;
  return known ? *known : entries_.add(key, tag);
}

void ConvexMemo::ray_test(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                          btCollisionWorld::RayResultCallback& callback) {
  MemoRay cb(*this, from, to, callback);
  world.getBroadphase()->rayTest(from, to, cb);
}

// Tests the given objects in list order instead of walking the broadphase. It stops at the first
// one after which the closest fraction is 0 and returns its index. Otherwise it returns count,
// even if the ray hit something at a larger fraction.
size_t ConvexMemo::ray_first(const btVector3& from, const btVector3& to,
                             btCollisionObject* const* objects, size_t count,
                             btCollisionWorld::RayResultCallback& callback) {
  MemoRay cb(*this, from, to, callback);
  btVector3 bounds[2];
  for (size_t i = 0; i < count; ++i) {
    // The cast holds only for a world whose broadphase is a btDbvtBroadphase. An object without a
    // proxy or a leaf is not in the tree and is skipped.
    const auto* proxy = static_cast<const btDbvtProxy*>(objects[i]->getBroadphaseHandle());
    if (!proxy || !proxy->leaf) continue;
    bounds[0] = proxy->leaf->volume.Mins();
    bounds[1] = proxy->leaf->volume.Maxs();
    btScalar tmin = 1;
    // The leaf's box is the one the tree itself tests, margins included. Only the yes or no counts
    // here; tmin is not used afterwards.
    if (!btRayAabb2(from, cb.m_rayDirectionInverse, cb.m_signs, bounds, tmin, 0, cb.m_lambda_max)) {
      continue;
    }
    cb.process(proxy);
    if (callback.m_closestHitFraction == btScalar(0)) return i;
  }
  return count;
}

void ConvexMemo::sweep_test(btCollisionWorld& world, const btConvexShape& shape,
                            const btTransform& from, const btTransform& to,
                            btCollisionWorld::ConvexResultCallback& callback,
                            btScalar allowed_penetration) {
  // The bounds of the swept shape, turning included, as Bullet works them out.
  btVector3 lin, ang, lo, hi;
  // Over a time step of 1 the velocities equal the whole movement and turn.
  btTransformUtil::calculateVelocity(from, to, 1.0f, lin, ang);
  btTransform r;
  r.setIdentity();
  r.setRotation(from.getRotation());
  // The box is taken about the origin with no linear motion, because rayTest below covers the path
  // itself and widens each collider's box by lo and hi.
  shape.calculateTemporalAabb(r, btVector3(0, 0, 0), ang, 1.0f, lo, hi);
  MemoSweep cb(*this, shape, from, to, callback, allowed_penetration);
  world.getBroadphase()->rayTest(from.getOrigin(), to.getOrigin(), cb, lo, hi);
}

void ConvexMemo::ray_single(const btTransform& from, const btTransform& to,
                            btCollisionObject& object,
                            btCollisionWorld::RayResultCallback& callback) {
  const btCollisionShape& target = *object.getCollisionShape();
  Key key{};
  KeyWriter<Key> w{key};
  // The closest fraction so far is the limit given to the cast, so it belongs in the key. The same
  // ray after a nearer hit gets its own entry.
  w.put(callback.m_closestHitFraction);
  w.put(from.getOrigin());
  w.put(to.getOrigin());
  // With the object's pose in the key, a collider that has moved simply misses its old entries,
  // and nothing has to be invalidated.
  w.put(object.getWorldTransform());
  if (!w.put_shape(target)) {
    btCollisionWorld::rayTestSingle(from, to, &object, &target, object.getWorldTransform(),
                                    callback);
    return;
  }
  bool holds = false;
  Entry& e = slot(key, holds);
  if (holds) {
    ++recalled_;
  } else {
    ++computed_;
    // The ray is cast as a sphere of zero radius and zero margin, so the hit lies on the target's
    // own surface. The cast to btConvexShape below relies on put_shape having turned away other
    // kinds.
    btSphereShape point(0);
    point.setMargin(0);
    btConvexCast::CastResult cast;
    cast.m_fraction = callback.m_closestHitFraction;
    cast.m_normal.setZero();
    cast.m_hitPoint.setZero();
    btVoronoiSimplexSolver simplex;
    btSubsimplexConvexCast caster(&point, static_cast<const btConvexShape*>(&target), &simplex);
    // The object's pose is given as both start and end, since it stands still during the cast. A
    // miss is stored too, as a hit of 0.
    e.hit = caster.calcTimeOfImpact(from, to, object.getWorldTransform(),
                                    object.getWorldTransform(), cast);
    e.fraction = cast.m_fraction;
    e.normal = cast.m_normal;
  }
  // The callback may cast again and reuse the entry.
  const bool hit = e.hit != 0;
  const btScalar fraction = e.fraction;
  const btVector3 normal = e.normal;
  // A normal no longer than 0.01 gives no usable direction, so it counts as a miss.
  if (!hit || normal.length2() <= btScalar(0.0001)) return;
  // Strictly nearer only: at equal fractions the hit reported first stays.
  if (!(fraction < callback.m_closestHitFraction)) return;
  btCollisionWorld::LocalRayResult r(&object, nullptr, normal.normalized(), fraction);
  callback.addSingleResult(r, true);
}

void ConvexMemo::sweep_single(const btConvexShape& shape, const btTransform& from,
                              const btTransform& to, btCollisionObject& object,
                              btCollisionWorld::ConvexResultCallback& callback,
                              btScalar allowed_penetration) {
  const btCollisionShape& target = *object.getCollisionShape();
  Key key{};
  KeyWriter<Key> w{key};
  w.put(callback.m_closestHitFraction);
  w.put(allowed_penetration);
  w.put(from.getOrigin());
  w.put(to.getOrigin());
  w.put(object.getWorldTransform());
  // Rotation is not in the key, so a sweep turned at either end goes to Bullet, as does one with a
  // shape that cannot be keyed.
  if (!unturned(from) || !unturned(to) || !w.put_shape(shape) || !w.put_shape(target)) {
    btCollisionWorld::objectQuerySingle(&shape, from, to, &object, &target,
                                        object.getWorldTransform(), callback, allowed_penetration);
    return;
  }
  bool holds = false;
  Entry& e = slot(key, holds);
  if (holds) {
    ++recalled_;
  } else {
    ++computed_;
    btConvexCast::CastResult cast;
    cast.m_allowedPenetration = allowed_penetration;
    cast.m_fraction = callback.m_closestHitFraction;
    cast.m_normal.setZero();
    cast.m_hitPoint.setZero();
    btVoronoiSimplexSolver simplex;
    // Finds the depth and normal when the two shapes already overlap, where the simplex solver
    // alone cannot.
    btGjkEpaPenetrationDepthSolver epa;
    btContinuousConvexCollision caster(&shape, static_cast<const btConvexShape*>(&target), &simplex,
                                       &epa);
    e.hit = caster.calcTimeOfImpact(from, to, object.getWorldTransform(),
                                    object.getWorldTransform(), cast);
    e.fraction = cast.m_fraction;
    e.normal = cast.m_normal;
    e.point = cast.m_hitPoint;
  }
  // Copied out before the callback, as in ray_single, since a nested sweep may take over this
  // entry. The sweep also keeps the hit point, which its result type needs and a ray's does not.
  const bool hit = e.hit != 0;
  const btScalar fraction = e.fraction;
  const btVector3 normal = e.normal;
  const btVector3 point = e.point;
  if (!hit || normal.length2() <= btScalar(0.0001)) return;
  if (!(fraction < callback.m_closestHitFraction)) return;
  btCollisionWorld::LocalConvexResult r(&object, nullptr, normal.normalized(), point, fraction);
  callback.addSingleResult(r, true);
}

void ConvexMemo::contact_test(btCollisionWorld& world, btCollisionObject& query,
                              btCollisionWorld::ContactResultCallback& callback) {
  btVector3 lo, hi;
  // The query's bounds come from its own shape and pose, so it need not be in the world itself.
  query.getCollisionShape()->getAabb(query.getWorldTransform(), lo, hi);
  MemoContacts cb(*this, world, query, callback);
  world.getBroadphase()->aabbTest(lo, hi, cb);
}

void ConvexMemo::contact_single(btCollisionWorld& world, btCollisionObject& query,
                                btCollisionObject& object,
                                btCollisionWorld::ContactResultCallback& callback) {
  ContactKey key{};
  KeyWriter<ContactKey> w{key};
  w.put(callback.m_closestDistanceThreshold);
  w.put(query.getWorldTransform());
  w.put(object.getWorldTransform());
  if (!w.put_shape(*query.getCollisionShape()) || !w.put_shape(*object.getCollisionShape())) {
    world.contactPairTest(&query, &object, callback);
    return;
  }
  uint64_t tag = 0;
  // The lookup also takes tag, which is passed on to add() below for the same key.
  const ContactEntry* found = enabled_ ? contacts_.find(key, tag) : nullptr;
  if (!found) {
    ++computed_;
    ContactRecorder rec(callback, query);
    world.contactPairTest(&query, &object, rec);
    // Kept after the test, which hands points to a callback that may test again; a pair that
    // gave more than one point is not kept.
    if (rec.points > 1) return;
    // At this point there are no points or just one. Zero is worth storing too: it lets a pair
    // found apart be skipped next time.
    ContactEntry& e = contacts_.add(key, tag);
    e.points = static_cast<uint32_t>(rec.points);
    e.query_first = rec.query_first;
    e.part0 = rec.parts[0];
    e.index0 = rec.parts[1];
    e.part1 = rec.parts[2];
    e.index1 = rec.parts[3];
    e.point = rec.first;
    return;
  }
  const ContactEntry& known = *found;
  ++recalled_;
  if (known.points == 0) return;
  // Replaying a point needs the wrappers Bullet would have passed. They live only for this call,
  // so the callback must not keep them.
  const btCollisionObjectWrapper q(nullptr, query.getCollisionShape(), &query,
                                   query.getWorldTransform(), -1, -1);
  const btCollisionObjectWrapper o(nullptr, object.getCollisionShape(), &object,
                                   object.getWorldTransform(), -1, -1);
  // The callback may change the point, so it gets a copy and the stored one stays as Bullet made
  // it.
  btManifoldPoint cp = known.point;
  const bool query_first = known.query_first != 0;
  // The objects go in the recorded order, so the point's A and B sides and its normal still belong
  // to the right ones.
  callback.addSingleResult(cp, query_first ? &q : &o, known.part0, known.index0,
                           query_first ? &o : &q, known.part1, known.index1);
}

}  // namespace fr

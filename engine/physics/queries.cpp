// Ray casts, sphere casts and overlap tests against the collision world. Layer masks are tested
// against each object's current layer; the ignore matrix plays no part here.
#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_service.h"

namespace fr {
namespace {

// Infinite casts stop here: far beyond any level, near enough for Bullet's fractions to stay
// precise to about a millimetre.
constexpr float kMaxCastDistance = 1e4f;
// Contact points up to this far apart count as touching.
constexpr btScalar kTouchDistance = 1e-4f;

// Masking with 31 keeps the shift within the width of the mask.
bool layer_in(uint32_t mask, const GameObject& o) {
  return (mask >> (o.layer() & 31)) & 1u;
}

// Runs in the broad phase, before any shape is tested. An object without a record or an owner in
// the mask costs no more than this check.
bool proxy_in(uint32_t mask, const btBroadphaseProxy* proxy) {
  const PhysicsBody* r = body_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  return r && layer_in(mask, *r->owner);
}

// Declared early because sort_hits needs it, while its definition comes at the end of the
// namespace.
uint32_t record_id(const Collider* c);

// Nearest first; equal distances in a fixed order so results repeat from run to run.
void sort_hits(std::vector<RaycastHit>& hits) {
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return record_id(a.collider) < record_id(b.collider);
  });
  // One hit per collider (a mesh can be hit on several triangles): keep the nearest.
  size_t out = 0;
  // Compacts in place. Since the hits are sorted, the first one seen for a collider is its
  // nearest: A at 2, B at 3, A at 5 becomes A at 2, B at 3.
  for (size_t i = 0; i < hits.size(); ++i) {
    bool seen = false;
    for (size_t k = 0; k < out && !seen; ++k)
      seen = hits[k].collider == hits[i].collider;
    if (!seen) hits[out++] = hits[i];
  }
  hits.resize(out);
}

float cast_length(float max_distance) {
  // Written as a negated comparison so that NaN gives 0 as well, like zero and negative lengths.
  // Infinity passes and is cut to kMaxCastDistance.
  if (!(max_distance > 0)) return 0;
  return std::min(max_distance, kMaxCastDistance);
}

// Bullet finds ray hits on convex shapes iteratively, to within a few micrometres that differ
// from ray to ray. A box hit is recomputed exactly, so that two rays onto the same face measure
// the same distance.
void refine_box_hit(btCollisionWorld::LocalRayResult& r, const btVector3& from,
                    const btVector3& to) {
  // Clips the ray against the box's three pairs of faces in the box's own frame. The early returns
  // leave Bullet's result as it was, for shapes other than boxes and for rays that by this
  // arithmetic miss. On success the normal is written in world space, so callers must treat it as
  // such from then on.
  const btCollisionObject* o = r.m_collisionObject;
  const btCollisionShape* shape = o->getCollisionShape();
  btTransform t = o->getWorldTransform();
  if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    // For a compound this field holds the child's index. Without a valid one there is no telling
    // which box was hit.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    if (child < 0 || child >= compound->getNumChildShapes()) return;
    shape = compound->getChildShape(child);
    t = t * compound->getChildTransform(child);
  }
  if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return;
  btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
  btTransform inv = t.inverse();
  btVector3 a = inv * from;
  // The direction keeps its full length, so the values below are fractions of the cast, in the
  // same unit as m_hitFraction.
  btVector3 d = inv.getBasis() * (to - from);
  btScalar enter = 0, leave = 1;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: the ray misses if it starts outside them, and otherwise this
    // axis sets no limit. It also avoids dividing by almost zero.
    if (btFabs(d[i]) < SIMD_EPSILON) {
      if (a[i] < -half[i] || a[i] > half[i]) return;
      continue;
    }
    // Where the ray crosses the two faces. For a half extent of 1 and a ray from x = -5 to x = 5
    // these are 0.4 and 0.6, so the hit is at 0.4 with normal -x.
    btScalar t0 = (-half[i] - a[i]) / d[i];
    btScalar t1 = (half[i] - a[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = i;
    }
    leave = std::min(leave, t1);
    // The ray has left one pair of faces before entering another, so it passes the box.
    if (enter > leave) return;
  }
  if (axis < 0) return;  // starts inside: keep what Bullet found
  btVector3 n(0, 0, 0);
  // The face that was entered looks back against the ray.
  n[axis] = d[axis] > 0 ? -1 : 1;
  r.m_hitFraction = enter;
  r.m_hitNormalLocal = t.getBasis() * n;
}

// The collider behind a ray or sweep hit, when its layer is in the query's mask.
Collider* masked_collider(const PhysicsService& service, uint32_t mask,
                          const btCollisionObject* object,
                          const btCollisionWorld::LocalShapeInfo* shape) {
  int child = shape ? shape->m_triangleIndex : -1;
  Collider* c = service.hit_collider(object, child);
  // The layer is checked again because proxy_in saw only the layer of the object's own record. A
  // compound's child may sit on a game object with a different layer.
  return c && layer_in(mask, c->object()) ? c : nullptr;
}

// A hit's normal in world space (Bullet gives it in the object's frame unless told otherwise).
Vec3 world_normal(const btCollisionObject* object, const btVector3& normal, bool in_world) {
  btVector3 n = in_world ? normal : object->getWorldTransform().getBasis() * normal;
  return normalized(to_vec(n));
}

// What the ray callbacks share. Overriding needsCollision replaces Bullet's test of group and mask
// bits with the query's own layer mask; the endpoints are kept because refine_box_hit needs them.
struct RayBase : btCollisionWorld::RayResultCallback {
  RayBase(const PhysicsService& s, uint32_t m, Vec3 o, Vec3 e)
      : service(s), mask(m), from(to_bt(o)), to(to_bt(e)) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy_in(mask, proxy); }
  Collider* collider_of(const btCollisionWorld::LocalRayResult& r) const {
    return masked_collider(service, mask, r.m_collisionObject, r.m_localShapeInfo);
  }
  static Vec3 normal_of(const btCollisionWorld::LocalRayResult& r, bool in_world) {
    return world_normal(r.m_collisionObject, r.m_hitNormalLocal, in_world);
  }
  const PhysicsService& service;
  uint32_t mask;
  btVector3 from, to;
};

struct ClosestRay final : RayBase {
  using RayBase::RayBase;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool in_world) override {
    Collider* c = collider_of(r);
    // Returning the unchanged fraction makes Bullet carry on as if this collider were not there.
    if (!c) return m_closestHitFraction;
    // Turned to world space before the refinement, which either leaves the normal alone or writes
    // a world one. That way in_world holds in both cases.
    if (!in_world) {
      r.m_hitNormalLocal = r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      in_world = true;
    }
    refine_box_hit(r, from, to);
    // Refining can move a hit back to or behind the one already held, so the comparison is
    // repeated with the exact fraction; of two equal hits the first stays. The very first hit is
    // taken even if refining pushed it to the end of the ray.
    if (collider && r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = normal_of(r, in_world);
    return r.m_hitFraction;
  }
  Collider* collider = nullptr;
  Vec3 normal{0, 0, 0};
};

// Whether anything is hit at all: the first collider the closest ray would take ends the cast
// (a closest fraction of 0 turns every later collider away). Before that first one the closest
// ray's fraction stays 1, so both test every collider up to it alike and agree on a hit.
struct AnyRay final : RayBase {
  using RayBase::RayBase;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
    if (!collider_of(r)) return m_closestHitFraction;
    // hasHit() looks at this field, and blocked() remembers the object from it.
    m_collisionObject = r.m_collisionObject;
    m_closestHitFraction = 0;
    return 0;
  }
};

// Collects hits without lowering m_closestHitFraction, so Bullet doesn't stop at the nearest one
// and tests the ray along its whole length. The hits arrive unsorted and may repeat a collider;
// sort_hits puts that right.
struct AllRays final : RayBase {
  AllRays(const PhysicsService& s, uint32_t m, std::vector<RaycastHit>& h, Vec3 o, Vec3 d,
          float length)
      : RayBase(s, m, o, o + d * length),
        hits(h),
        origin(o),
        direction(d),
        direction_length(length) {}
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool in_world) override {
    Collider* c = collider_of(r);
    if (!c) return m_closestHitFraction;
    if (!in_world) {
      r.m_hitNormalLocal = r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      in_world = true;
    }
    refine_box_hit(r, from, to);
    m_collisionObject = r.m_collisionObject;
    // The direction is a unit vector, so a fraction of 0.25 on a cast of 40 is a distance of 10.
    float distance = static_cast<float>(r.m_hitFraction) * direction_length;
    hits.push_back(RaycastHit{origin + direction * distance, normal_of(r, in_world), distance, c});
    return m_closestHitFraction;
  }
  std::vector<RaycastHit>& hits;
  Vec3 origin, direction;
  float direction_length;
};

struct SweepBase : btCollisionWorld::ConvexResultCallback {
  SweepBase(const PhysicsService& s, uint32_t m) : service(s), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy_in(mask, proxy); }
  Collider* collider_of(const btCollisionWorld::LocalConvexResult& r) const {
    return masked_collider(service, mask, r.m_hitCollisionObject, r.m_localShapeInfo);
  }
  static Vec3 normal_of(const btCollisionWorld::LocalConvexResult& r, bool in_world) {
    return world_normal(r.m_hitCollisionObject, r.m_hitNormalLocal, in_world);
  }
  const PhysicsService& service;
  uint32_t mask;
};

struct ClosestSweep final : SweepBase {
  using SweepBase::SweepBase;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool in_world) override {
    // Bullet reports a shape the sphere starts in (or touches) at fraction 0: not a hit here.
    if (r.m_hitFraction <= 0) return m_closestHitFraction;
    Collider* c = collider_of(r);
    if (!c) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    collider = c;
    normal = normal_of(r, in_world);
    // Despite its name, Bullet fills this field with a world-space point for sweeps.
    point = to_vec(r.m_hitPointLocal);
    return r.m_hitFraction;
  }
  Collider* collider = nullptr;
  Vec3 normal{0, 0, 0}, point{0, 0, 0};
};

// Keeps hits at fraction 0, unlike ClosestSweep. sphere_cast_all relies on this when it looks for
// colliders that are already listed at distance 0.
struct AllSweeps final : SweepBase {
  AllSweeps(const PhysicsService& s, uint32_t m, std::vector<RaycastHit>& h, float len)
      : SweepBase(s, m), hits(h), length(len) {}
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool in_world) override {
    Collider* c = collider_of(r);
    if (!c) return m_closestHitFraction;
    hits.push_back(RaycastHit{to_vec(r.m_hitPointLocal), normal_of(r, in_world),
                              static_cast<float>(r.m_hitFraction) * length, c});
    return m_closestHitFraction;
  }
  std::vector<RaycastHit>& hits;
  float length;
};

// Calls found(collider, contact) for every collider within touching distance of a query shape.
template <class Found>
struct Overlaps final : btCollisionWorld::ContactResultCallback {
  Overlaps(const PhysicsService& s, uint32_t m, const btCollisionObject& q, Found f)
      : service(s), mask(m), query(q), found(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy_in(mask, proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                           const btCollisionObjectWrapper* w1, int, int i1) override {
    // The distance is negative when the shapes overlap, so deep contacts pass too. Once found has
    // returned true, the remaining contacts are ignored.
    if (done || cp.getDistance() > kTouchDistance) return 0;
    // Bullet may pass the query shape as either of the two objects. The other one, with the child
    // index from its own side, is the collider.
    bool query_first = w0->getCollisionObject() == &query;
    const btCollisionObjectWrapper* other = query_first ? w1 : w0;
    Collider* c = service.hit_collider(other->getCollisionObject(), query_first ? i1 : i0);
    if (c && layer_in(mask, c->object())) done = found(*c, cp, query_first);
    return 0;
  }
  const PhysicsService& service;
  uint32_t mask;
  const btCollisionObject& query;
  Found found;
  bool done = false;
};

template <class Found>
void for_overlaps(PhysicsService& s, uint32_t mask, btCollisionShape& shape, const btTransform& at,
                  Found found) {
  // The query object is never added to the world; it lives only for this call and borrows the
  // shape, which the caller keeps alive.
  btCollisionObject query;
  query.setCollisionShape(&shape);
  query.setWorldTransform(at);
  Overlaps<Found> cb(s, mask, query, found);
  s.contact_test(query, cb);
}

uint32_t record_id(const Collider* c) {
  // Friends only: reach the record through the service's view.
  return c ? PhysicsService::record_id(*c) : 0;
}

}  // namespace

uint32_t PhysicsService::record_id(const Collider& c) {
  // Ids start at 1, so 0 can stand for a collider that has no record.
  return c.body_ ? c.body_->id : 0;
}

// Mirrors moved transforms first, so the answer fits the scene as it is now and not as it was at
// the last step. A zero direction or a length that isn't positive is a miss.
bool PhysicsService::raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float max_distance,
                             LayerMask mask) {
  sync();
  Vec3 dir = normalized(direction);
  float length = cast_length(max_distance);
  if (dir == Vec3(0) || length <= 0) return false;
  // Without a hit to fill in, any obstacle will do, so the cheaper search with remembered blockers
  // is used.
  if (!hit) return blocked(origin, origin + dir * length, mask.bits);
  ClosestRay cb(*this, mask.bits, origin, origin + dir * length);
  ray_test(cb.from, cb.to, cb);
  if (!cb.collider) return false;
  if (hit) {
    float distance = static_cast<float>(cb.m_closestHitFraction) * length;
    *hit = RaycastHit{origin + dir * distance, cb.normal, distance, cb.collider};
  }
  return true;
}

// Tries the remembered objects first, and walks the world only if none of them stops the ray.
bool PhysicsService::blocked(Vec3 from, Vec3 to, uint32_t mask) {
  AnyRay any(*this, mask, from, to);
  // Must come before the entries are used: they are raw pointers, and an object that has left the
  // broadphase may already be freed.
  if (blockers_version_ != broadphase_->proxies_version()) {
    blockers_.fill(nullptr);
    blockers_version_ = broadphase_->proxies_version();
  }
  // A remembered collider is tested as the walk would test it on reaching its leaf, and any
  // collider that ends the ray gives the same answer. The one that did comes first next time.
  const size_t known = static_cast<size_t>(std::find(blockers_.begin(), blockers_.end(), nullptr) -
                                           blockers_.begin());
  const size_t i = memo_.ray_first(any.from, any.to, blockers_.data(), known, any);
  if (i < known) {
    // Moves entry i to the front and shifts those before it back by one: with i = 2, A B C D
    // becomes C A B D.
    std::rotate(blockers_.begin(), blockers_.begin() + i, blockers_.begin() + i + 1);
    return true;
  }
  ray_test(any.from, any.to, any);
  if (!any.hasHit()) return false;
  // Shifts the list back by one place. The last entry, the one longest without a hit or null,
  // wraps round to the front and is overwritten.
  std::rotate(blockers_.begin(), blockers_.end() - 1, blockers_.end());
  blockers_[0] = const_cast<btCollisionObject*>(any.m_collisionObject);
  return true;
}

int PhysicsService::raycast_all(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                                float max_distance, LayerMask mask) {
  // Cleared before the early return, so a cast that can't run leaves an empty list and not the
  // caller's old hits.
  hits.clear();
  sync();
  Vec3 dir = normalized(direction);
  float length = cast_length(max_distance);
  if (dir == Vec3(0) || length <= 0) return 0;
  AllRays cb(*this, mask.bits, hits, origin, dir, length);
  ray_test(cb.from, cb.to, cb);
  sort_hits(hits);
  return static_cast<int>(hits.size());
}

bool PhysicsService::linecast(Vec3 start, Vec3 end, RaycastHit* hit, LayerMask mask) {
  // Coinciding ends are a miss. The difference is passed on unnormalized, since raycast normalizes
  // it; a line longer than kMaxCastDistance is cut there like any other cast.
  float length = distance(start, end);
  if (length <= 0) return false;
  return raycast(start, end - start, hit, length, mask);
}

bool PhysicsService::sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit,
                                 float max_distance, LayerMask mask) {
  // A radius of zero, below zero or NaN makes this a plain ray.
  if (!(radius > 0)) return raycast(origin, direction, hit, max_distance, mask);
  sync();
  Vec3 dir = normalized(direction);
  float length = cast_length(max_distance);
  if (dir == Vec3(0) || length <= 0) return false;
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), to_bt(origin));
  btTransform to(btQuaternion::getIdentity(), to_bt(origin + dir * length));
  ClosestSweep cb(*this, mask.bits);
  sweep_test(sphere, from, to, cb);
  if (!cb.collider) return false;
  // The distance is how far the centre travels, not how far away the contact point is: a sphere of
  // radius 0.5 moving straight at a wall 10 away reports 9.5, with the point on the wall.
  if (hit) {
    *hit = RaycastHit{cb.point, cb.normal, static_cast<float>(cb.m_closestHitFraction) * length,
                      cb.collider};
  }
  return true;
}

int PhysicsService::sphere_cast_all(Vec3 origin, float radius, Vec3 direction,
                                    std::vector<RaycastHit>& hits, float max_distance,
                                    LayerMask mask) {
  if (!(radius > 0)) return raycast_all(origin, direction, hits, max_distance, mask);
  hits.clear();
  sync();
  Vec3 dir = normalized(direction);
  float length = cast_length(max_distance);
  if (dir == Vec3(0) || length <= 0) return 0;
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), to_bt(origin));
  btTransform to(btQuaternion::getIdentity(), to_bt(origin + dir * length));
  AllSweeps cb(*this, mask.bits, hits, length);
  sweep_test(sphere, from, to, cb);
  // Colliders the sphere starts in: a sweep moving out of them never reports them.
  for_overlaps(*this, mask.bits, sphere, from,
               [&](Collider& c, const btManifoldPoint& cp, bool query_first) {
                 // Only real overlap counts as starting inside; contacts that merely touch or lie
                 // within kTouchDistance are left to the sweep.
                 if (cp.getDistance() >= 0) return false;
                 for (const RaycastHit& h : hits) {
                   if (h.collider == &c && h.distance <= 0) return false;
                 }
                 // Takes the contact point on the collider's surface, which is side B when the
                 // query is the first object.
                 Vec3 point =
                     to_vec(query_first ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
                 // There is no direction of approach to measure, so the normal is set against the
                 // cast. At distance 0 these hits sort to the front.
                 hits.push_back(RaycastHit{point, -dir, 0, &c});
                 return false;
               });
  sort_hits(hits);
  return static_cast<int>(hits.size());
}

int PhysicsService::overlap_sphere(Vec3 center, float radius, std::vector<Collider*>& colliders,
                                   LayerMask mask) {
  colliders.clear();
  sync();
  // The floor turns a radius of zero or less into a test of practically a point.
  btSphereShape sphere(std::max(radius, 1e-5f));
  for_overlaps(*this, mask.bits, sphere, btTransform(btQuaternion::getIdentity(), to_bt(center)),
               [&](Collider& c, const btManifoldPoint&, bool) {
                 // A collider can yield several contact points, so it is added only once.
                 // Returning false keeps the search going for others.
                 if (std::find(colliders.begin(), colliders.end(), &c) == colliders.end()) {
                   colliders.push_back(&c);
                 }
                 return false;
               });
  return static_cast<int>(colliders.size());
}

int PhysicsService::overlap_capsule(Vec3 point0, Vec3 point1, float radius,
                                    std::vector<Collider*>& colliders, LayerMask mask) {
  colliders.clear();
  sync();
  Vec3 axis = point1 - point0;
  float length = fr::length(axis);
  // Bullet's capsule height is measured between the centres of the end caps, which is just the
  // distance between the points. Points 2 apart with radius 0.5 give a capsule 3 long overall.
  btCapsuleShape capsule(std::max(radius, 1e-5f), length);
  // Bullet's capsule stands along y, so y is turned onto the axis. Equal points have no axis to
  // divide by its length; the capsule is then a sphere and needs no turn.
  btQuaternion turn = length > 0 ? shortestArcQuat(btVector3(0, 1, 0), to_bt(axis / length))
                                 : btQuaternion::getIdentity();
  for_overlaps(*this, mask.bits, capsule, btTransform(turn, to_bt((point0 + point1) * 0.5f)),
               [&](Collider& c, const btManifoldPoint&, bool) {
                 if (std::find(colliders.begin(), colliders.end(), &c) == colliders.end()) {
                   colliders.push_back(&c);
                 }
                 return false;
               });
  return static_cast<int>(colliders.size());
}

bool PhysicsService::check_sphere(Vec3 center, float radius, LayerMask mask) {
  sync();
  bool any = false;
  btSphereShape sphere(std::max(radius, 1e-5f));
  for_overlaps(*this, mask.bits, sphere, btTransform(btQuaternion::getIdentity(), to_bt(center)),
               [&](Collider&, const btManifoldPoint&, bool) { return any = true; });
  return any;
}

}  // namespace fr

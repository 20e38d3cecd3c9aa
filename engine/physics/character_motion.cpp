#include "engine/physics/character_motion.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_service.h"

namespace fr {
namespace {

constexpr int kIterations = 4;
// Moves sweep this many skins beyond their end.
constexpr float kReachSkins = 4;
// How far beyond the skin the ground probe looks.
constexpr float kProbe = 0.02f;
// Gaps this much short of the skin are left alone.
constexpr float kDepenetrationSlop = 1e-4f;

// What blocks the mover: solid colliders on layers its own layer collides with, not itself and
// not the body it rides on.
bool obstacle(const PhysicsService& s, const PhysicsBody& me, const btCollisionObject* o) {
  if (o == me.object.get()) return false;
  const PhysicsBody* r = body_of(o);
  if (!r || r->trigger || r->owner == me.owner) return false;
  if (me.body && (r == me.body || r->body == me.body)) return false;
  return s.layers_collide(me.owner->layer(), r->owner->layer());
}

struct MoverRay final : btCollisionWorld::RayResultCallback {
  MoverRay(const PhysicsService& s, const PhysicsBody& m) : service(s), me(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return obstacle(service, me, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool in_world) override {
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    btVector3 n = in_world
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    normal = normalized(to_vec(n));
    return r.m_hitFraction;
  }
  const PhysicsService& service;
  const PhysicsBody& me;
  Vec3 normal{0, 0, 0};
};

struct MoverSweep final : btCollisionWorld::ConvexResultCallback {
  MoverSweep(const PhysicsService& s, const PhysicsBody& m) : service(s), me(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return obstacle(service, me, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool in_world) override {
    m_closestHitFraction = r.m_hitFraction;
    btVector3 n = in_world
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    normal = normalized(to_vec(n));
    point = to_vec(r.m_hitPointLocal);
    return r.m_hitFraction;
  }
  const PhysicsService& service;
  const PhysicsBody& me;
  Vec3 normal{0, 0, 0}, point{0, 0, 0};
};

struct MoverContacts final : btCollisionWorld::ContactResultCallback {
  MoverContacts(const PhysicsService& s, const PhysicsBody& m, const btCollisionObject& q)
      : service(s), me(m), query(q) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return obstacle(service, me, static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    // Only real penetration: contact tests also report points a little apart.
    btScalar d = cp.getDistance();
    if (d >= deepest) return 0;
    deepest = d;
    bool mine_first = w0->getCollisionObject() == &query;
    push = to_vec(mine_first ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
    return 0;
  }
  const PhysicsService& service;
  const PhysicsBody& me;
  const btCollisionObject& query;
  btScalar deepest = 0;
  Vec3 push{0, 0, 0};
};

btTransform at(Vec3 p) {
  return btTransform(btQuaternion::getIdentity(), to_bt(p));
}

float progress(Vec3 from, Vec3 to, Vec3 dir) {
  return dot(flat(to - from), dir);
}

}  // namespace

CollisionFlags PhysicsService::move_character(CharacterController& mover, Vec3 displacement) {
  if (!mover.body_ || !mover.active_and_enabled()) return CollisionFlags::none;
  sync();
  CharacterMotion motion(*this, mover, *mover.body_);
  return motion.move(displacement);
}

CharacterMotion::CharacterMotion(PhysicsService& service, CharacterController& mover,
                                 PhysicsBody& body)
    : service_(service),
      mover_(mover),
      body_(body),
      shape_(*static_cast<const btConvexShape*>(body.shape.get())),
      skin_(std::max(mover.skin_width_, 0.0f)),
      bottom_(static_cast<float>(static_cast<const btCapsuleShape&>(shape_).getHalfHeight() +
                                 static_cast<const btCapsuleShape&>(shape_).getRadius())),
      min_ground_y_(std::cos(std::clamp(mover.slope_limit_, 0.0f, 180.0f) * kDeg2Rad)) {}

CollisionFlags CharacterMotion::move(Vec3 d) {
  Vec3 start = service_.mover_center(mover_);
  Vec3 p = recover(start, nullptr);
  Pass result;
  result.end = p;
  if (length(d) >= mover_.min_move_distance_) {
    Vec3 side(d.x, 0, d.z);
    Vec3 side_dir = normalized(side);
    float lift = std::max(mover_.step_offset_ - skin_, 0.0f);
    bool step = lift > 0 && side_dir != Vec3(0) && (mover_.grounded_ || ground_below(p));
    bool have = false;
    if (step) {
      result = pass(p, side, d.y, lift, true);
      have = result.valid;
    }
    if (!have || result.blocked) {
      Pass plain = pass(p, side, d.y, 0, false);
      if (!have || progress(p, plain.end, side_dir) > progress(p, result.end, side_dir) + 1e-5f) {
        result = plain;
      }
    }
  }
  result.end = recover(result.end, &result);
  // A move that does not rise ends on the ground below when there is any within the step
  // offset: down slopes and steps from the ground, and the last centimetres of a landing, where
  // the caller's own probe already sees the ground and stops moving it down. A move without a
  // vertical part between two rising ones (root motion during a jump) leaves it in the air.
  if (d.y > 0) mover_.rising_ = true;
  if (d.y < 0) mover_.rising_ = false;
  if (d.y <= 0 && !result.ground && (mover_.grounded_ || !mover_.rising_)) settle(result);
  mover_.grounded_ = result.ground || ground_below(result.end);
  mover_.flags_ = result.flags;
  float dt = service_.world().time().delta_time;
  mover_.velocity_ = dt > 0 ? (result.end - start) / dt : Vec3(0);
  service_.place_mover(mover_, result.end);
  return result.flags;
}

CharacterMotion::Hit CharacterMotion::sweep(Vec3 from, Vec3 to) const {
  Hit h;
  if (sqr_length(to - from) <= 0) return h;
  MoverSweep cb(service_, body_);
  service_.sweep_test(shape_, at(from), at(to), cb);
  if (!cb.hasHit()) return h;
  h.hit = true;
  h.fraction = static_cast<float>(cb.m_closestHitFraction);
  h.normal = cb.normal;
  h.point = cb.point;
  return h;
}

Vec3 CharacterMotion::recover(Vec3 p, Pass* out) const {
  // The capsule grown by the skin finds whatever is nearer than the skin; the push out of it is
  // checked with a sweep of the real capsule, so recovering from one obstacle never drives the
  // capsule into another.
  const auto& capsule = static_cast<const btCapsuleShape&>(shape_);
  btCapsuleShape grown(capsule.getRadius() + skin_, 2 * capsule.getHalfHeight());
  btCollisionObject query;
  query.setCollisionShape(&grown);
  for (int i = 0; i < kIterations; ++i) {
    query.setWorldTransform(at(p));
    MoverContacts cb(service_, body_, query);
    service_.contact_test(query, cb);
    if (cb.deepest > -kDepenetrationSlop) break;
    float depth = static_cast<float>(-cb.deepest);
    // Off walkable ground straight along its normal; off walls and edges only sideways, so that
    // keeping clear of a step's edge never lifts the capsule onto it.
    Vec3 push = cb.push;
    if (walkable(cb.push)) {
      if (out) out->flags |= CollisionFlags::below;
      if (out) out->ground = true;
    } else {
      if (out) out->flags |= cb.push.y < -0.7f ? CollisionFlags::above : CollisionFlags::sides;
      Vec3 across = normalized(flat(cb.push));
      if (across != Vec3(0)) push = across;
    }
    Hit h = sweep(p, p + push * depth);
    if (h.hit && h.fraction <= 0) break;  // wedged: stay put rather than dig in
    p += push * (h.hit ? std::max(h.fraction * depth - kDepenetrationSlop, 0.0f) : depth);
  }
  return p;
}

bool CharacterMotion::walkable(Vec3 normal) const {
  return normal.y >= min_ground_y_ - 1e-4f;
}

bool CharacterMotion::stands_on(const Hit& h, bool stepping) const {
  // The round bottom meets an edge with a slanted contact normal. At rest the edge holds the
  // capsule where that normal is walkable; farther out the capsule slides off it.
  if (walkable(h.normal)) return true;
  if (!stepping) return false;
  // A step ends with the bottom just over the step's edge: what counts then is the face under
  // the edge, which a short ray just inside the contact point finds.
  Vec3 inward = -normalized(flat(h.normal));
  Vec3 from = h.point + inward * 0.01f + Vec3(0, 0.02f, 0);
  MoverRay cb(service_, body_);
  service_.ray_test(to_bt(from), to_bt(from - Vec3(0, 0.04f, 0)), cb);
  return cb.hasHit() && walkable(cb.normal);
}

CharacterMotion::Hit CharacterMotion::advance(Vec3& p, Vec3 dir, float length) const {
  // Sweeping a few skins further finds what the move would end up nearer to than the skin, also
  // on surfaces met at a slant.
  float reach = length + skin_ * kReachSkins;
  Hit h = sweep(p, p + dir * reach);
  h.moved = length;
  if (h.hit) {
    // Stop skin_ short of the surface's plane, measured along its normal.
    float into = -dot(dir, h.normal);
    float stop = h.fraction * reach - skin_ / std::max(into, 0.05f);
    if (stop >= length) {
      h.hit = false;  // it does not constrain this move
    } else {
      h.moved = std::max(stop, 0.0f);
    }
  }
  p += dir * h.moved;
  return h;
}

CharacterMotion::Pass CharacterMotion::pass(Vec3 p, Vec3 side, float vertical, float lift,
                                            bool horizontal_only) const {
  Pass out;
  Vec3 start = p;
  float up = std::max(vertical, 0.0f);
  float rise = up + lift;
  float step_part = 0;
  if (rise > 0) {
    Hit h = advance(p, vec3::up, rise);
    if (h.hit && up > 0 && h.moved < up) out.flags |= CollisionFlags::above;
    step_part = std::clamp(h.moved - up, 0.0f, lift);
  }
  if (sqr_length(side) > 0) p = slide(p, side, horizontal_only, out);
  float drop = std::max(-vertical, 0.0f) + step_part;
  if (drop > 0) p = fall(p, drop, out, lift > 0);
  if (lift > 0) {
    // Stepping that ends higher without walkable ground below climbed something too steep; one
    // that lands higher than the step offset above the feet climbed too high.
    float feet = start.y - bottom_ - skin_;
    if (!out.ground && p.y > start.y + up + 1e-4f) out.valid = false;
    if (out.ground && out.land_y > feet + mover_.step_offset_ + 1e-3f) out.valid = false;
  }
  out.end = p;
  return out;
}

Vec3 CharacterMotion::slide(Vec3 p, Vec3 motion, bool horizontal_only, Pass& out) const {
  Vec3 remaining = motion;
  Vec3 previous{0, 0, 0};
  for (int i = 0; i < kIterations && sqr_length(remaining) > 1e-12f; ++i) {
    float len = length(remaining);
    Vec3 dir = remaining / len;
    Hit h = advance(p, dir, len);
    if (!h.hit) break;
    Vec3 left = dir * (len - h.moved);
    Vec3 plane = h.normal;
    if (walkable(h.normal)) {
      out.flags |= CollisionFlags::below;
    } else {
      out.flags |= h.normal.y < -0.7f ? CollisionFlags::above : CollisionFlags::sides;
    }
    if (!horizontal_only && walkable(h.normal) && h.normal.y > 0.1f) {
      // Up a walkable slope at the same horizontal pace.
      out.ground = true;
      Vec3 along = flat(left);
      left = along - vec3::up * (dot(along, h.normal) / h.normal.y);
    } else {
      // A wall: slide along it without climbing.
      Vec3 across = normalized(flat(h.normal));
      if (across != Vec3(0)) plane = across;
      out.blocked = true;
      left -= plane * dot(left, plane);
    }
    if (previous != Vec3(0) && dot(left, previous) < 0) {
      // Into the previous surface again: follow the crease between the two.
      Vec3 crease = normalized(cross(previous, plane));
      left = crease * dot(left, crease);
    }
    if (dot(left, motion) <= 0) break;
    previous = plane;
    remaining = left;
  }
  return p;
}

Vec3 CharacterMotion::fall(Vec3 p, float distance, Pass& out, bool stepping) const {
  Vec3 remaining(0, -distance, 0);
  for (int i = 0; i < kIterations && remaining.y < -1e-6f; ++i) {
    float len = length(remaining);
    Vec3 dir = remaining / len;
    Hit h = advance(p, dir, len);
    if (!h.hit) break;
    if (stands_on(h, stepping)) {
      out.flags |= CollisionFlags::below;
      out.ground = true;
      out.land_y = h.point.y;
      break;
    }
    // Too steep to stand on: slide down along it.
    if (out.steep_at < 0) out.steep_at = h.moved;
    out.flags |= CollisionFlags::sides;
    Vec3 left = dir * (len - h.moved);
    left -= h.normal * dot(left, h.normal);
    remaining = left;
  }
  return p;
}

CharacterMotion::Hit CharacterMotion::below(Vec3 p) const {
  // Resting on an edge, the skin lies along a slanted normal: look a little further down.
  return sweep(p, p - Vec3(0, skin_ * 1.5f + kProbe, 0));
}

bool CharacterMotion::ground_below(Vec3 p) const {
  Hit h = below(p);
  return h.hit && stands_on(h, false);
}

void CharacterMotion::settle(Pass& result) const {
  Pass snap;
  Vec3 q = fall(result.end, mover_.step_offset_, snap, false);
  if (snap.ground) {
    result.end = q;
    result.ground = true;
    result.flags |= snap.flags;
    return;
  }
  // Over an edge or a face too steep to stand on, the capsule comes down onto it and slides off
  // it by a little (kProbe) per move, even when the move has no vertical part.
  if (snap.steep_at < 0) return;
  Pass slide;
  result.end = fall(result.end, snap.steep_at + kProbe, slide, false);
  result.flags |= slide.flags;
}

}  // namespace fr

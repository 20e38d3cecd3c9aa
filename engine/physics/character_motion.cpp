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
// How far below its lowest point an edge may hold the capsule's round bottom.
constexpr float kEdgeSag = 0.01f;
// An edge lies ahead of a step where the way to it is within about 84 degrees of the step's.
constexpr float kAhead = 0.1f;
// Contact and face normals this close are one face.
constexpr float kSameFace = 0.999f;
// The most a runner's push gives a body it walks into, in newtons: a loose crate (8 kg) keeps
// pace with a sprint from the first frame, while a body of a hundred kilograms or more does not
// beat the friction of the ground it stands on.
constexpr float kPushForce = 400;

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
    object = r.m_hitCollisionObject;
    return r.m_hitFraction;
  }
  const PhysicsService& service;
  const PhysicsBody& me;
  Vec3 normal{0, 0, 0}, point{0, 0, 0};
  const btCollisionObject* object = nullptr;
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
      grown_(static_cast<const btCapsuleShape&>(shape_).getRadius() + skin_,
             2 * static_cast<const btCapsuleShape&>(shape_).getHalfHeight()),
      bottom_(static_cast<float>(static_cast<const btCapsuleShape&>(shape_).getHalfHeight() +
                                 static_cast<const btCapsuleShape&>(shape_).getRadius())),
      min_ground_y_(std::cos(std::clamp(mover.slope_limit_, 0.0f, 180.0f) * kDeg2Rad)),
      edge_hold_(std::sqrt(kEdgeSag * (2 * static_cast<float>(grown_.getRadius()) - kEdgeSag))) {}

CollisionFlags CharacterMotion::move(Vec3 d) {
  Vec3 start = service_.mover_center(mover_);
  Vec3 p = recover(start, nullptr);
  Pass result;
  result.end = p;
  // A move shorter than the minimum is kept and made together with the next ones, so that slow
  // motion in many short frames covers the same ground as in a few long ones.
  d += mover_.carried_;
  mover_.carried_ = length(d) < mover_.min_move_distance_ ? d : Vec3(0);
  if (mover_.carried_ == Vec3(0) && d != Vec3(0)) {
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
  push_bodies(result, d);
  return result.flags;
}

void CharacterMotion::note_push(const Hit& h, Pass& out) const {
  const PhysicsBody* r = body_of(h.object);
  if (r && !r->rigidbody) r = r->body;  // a collider riding on a body
  if (!r || !r->rigidbody || r->motion != Motion::dynamic) return;
  Vec3 direction = -normalized(flat(h.normal));
  if (direction == Vec3(0) || out.push_count == kMaxPushes) return;
  for (int i = 0; i < out.push_count; ++i) {
    if (out.pushes[i].body == r->rigidbody) return;
  }
  out.pushes[out.push_count++] = {r->rigidbody, direction};
}

void CharacterMotion::push_bodies(const Pass& result, Vec3 displacement) const {
  float dt = service_.world().time().delta_time;
  if (!(dt > 0)) return;
  for (int i = 0; i < result.push_count; ++i) {
    const Push& p = result.pushes[i];
    float pace = dot(flat(displacement), p.direction) / dt;
    float change =
        std::min(pace - dot(p.body->velocity(), p.direction), kPushForce * dt / p.body->mass());
    if (change > 0) p.body->add_impulse(p.direction * (change * p.body->mass()));
  }
}

CharacterMotion::Hit CharacterMotion::sweep(Vec3 from, Vec3 to, const btConvexShape& shape) const {
  Hit h;
  if (sqr_length(to - from) <= 0) return h;
  MoverSweep cb(service_, body_);
  service_.sweep_test(shape, at(from), at(to), cb);
  if (!cb.hasHit()) return h;
  h.hit = true;
  h.fraction = static_cast<float>(cb.m_closestHitFraction);
  h.normal = cb.normal;
  h.point = cb.point;
  h.object = cb.object;
  h.at = from + (to - from) * h.fraction;
  return h;
}

Vec3 CharacterMotion::recover(Vec3 p, Pass* out) const {
  // The capsule grown by the skin finds whatever is nearer than the skin; the push out of it is
  // checked with a sweep of the real capsule, so recovering from one obstacle never drives the
  // capsule into another.
  btCollisionObject query;
  query.setCollisionShape(&grown_);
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
    Hit h = sweep(p, p + push * depth, shape_);
    if (h.hit && h.fraction <= 0) break;  // wedged: stay put rather than dig in
    p += push * (h.hit ? std::max(h.fraction * depth - kDepenetrationSlop, 0.0f) : depth);
  }
  return p;
}

bool CharacterMotion::walkable(Vec3 normal) const {
  return normal.y >= min_ground_y_ - 1e-4f;
}

bool CharacterMotion::stands_on(const Hit& h, Vec3 step) const {
  // The round bottom meets an edge with a slanted contact normal, and rests the lower on it the
  // farther the edge lies off the capsule's axis. The edge holds the capsule only where it rests
  // within kEdgeSag of its lowest point; farther out the capsule slides off it, so that it ends
  // on the face above or on the ground below, never held in between.
  if (walkable(h.normal) && length(flat(h.point - h.at)) <= edge_hold_) return true;
  Vec3 face = face_at(h);
  if (walkable(h.normal) && dot(face, h.normal) > kSameFace) return true;  // a slope's own face
  // A step ends with the bottom over the edge ahead, which it is crossing: what counts then is
  // the face beyond the edge. An edge beside the way (a step along a box's side) does not hold.
  bool ahead = dot(normalized(flat(h.point - h.at)), step) > kAhead;
  return ahead && face != Vec3(0) && walkable(face);
}

Vec3 CharacterMotion::face_at(const Hit& h) const {
  // The face at a point just inside the contact point (past the rounding of a box's edges): on a
  // face that face, on an edge the face beyond it.
  Vec3 target = h.point - normalized(flat(h.normal)) * 0.015f;
  const btCollisionShape* shape = h.object ? h.object->getCollisionShape() : nullptr;
  if (shape && shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    // Worked out from the box itself: Bullet's ray test misses long thin boxes such as kerbs at
    // points far from their centre. The face is the one whose plane lies nearest.
    const btTransform& t = h.object->getWorldTransform();
    btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    btVector3 local = t.invXform(to_bt(target));
    int axis = 0;
    for (int i = 1; i < 3; ++i) {
      if (btFabs(half[i] - btFabs(local[i])) < btFabs(half[axis] - btFabs(local[axis]))) axis = i;
    }
    btVector3 n(0, 0, 0);
    n[axis] = local[axis] < 0 ? -1 : 1;
    return normalized(to_vec(t.getBasis() * n));
  }
  // Other shapes: a short ray down there, from high enough to meet a slope's face rising beyond
  // the contact point.
  MoverRay cb(service_, body_);
  service_.ray_test(to_bt(target + Vec3(0, 0.05f, 0)), to_bt(target - Vec3(0, 0.03f, 0)), cb);
  return cb.hasHit() ? cb.normal : Vec3(0);
}

CharacterMotion::Hit CharacterMotion::advance(Vec3& p, Vec3 dir, float length,
                                              bool within_skin) const {
  // Sweeping a few skins further finds what the move would end up nearer to than the skin, also
  // on surfaces met at a slant. The capsule grown by the skin meets an edge where the real one
  // comes within the skin of it, and stops there.
  float reach = length + skin_ * kReachSkins;
  Hit h = sweep(p, p + dir * reach, within_skin ? grown_ : shape_);
  h.moved = length;
  if (h.hit) {
    float stop = h.fraction * reach;
    if (!within_skin) {
      // Stop skin_ short of the surface's plane, measured along its normal.
      float into = -dot(dir, h.normal);
      stop = h.fraction * reach - skin_ / std::max(into, 0.05f);
    }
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
    Hit h = advance(p, vec3::up, rise, false);
    if (h.hit && up > 0 && h.moved < up) out.flags |= CollisionFlags::above;
    step_part = std::clamp(h.moved - up, 0.0f, lift);
  }
  if (sqr_length(side) > 0) p = slide(p, side, horizontal_only, out);
  float drop = std::max(-vertical, 0.0f) + step_part;
  if (drop > 0) p = fall(p, drop, out, lift > 0 ? normalized(flat(side)) : Vec3(0));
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
    Hit h = advance(p, dir, len, false);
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
      // A wall: slide along it without climbing; a loose body is pushed ahead.
      note_push(h, out);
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

Vec3 CharacterMotion::fall(Vec3 p, float distance, Pass& out, Vec3 step) const {
  Vec3 remaining(0, -distance, 0);
  for (int i = 0; i < kIterations && remaining.y < -1e-6f; ++i) {
    float len = length(remaining);
    Vec3 dir = remaining / len;
    // A step comes down onto the edge it crosses as soon as the edge lies within the skin.
    Hit h = advance(p, dir, len, step != Vec3(0));
    if (!h.hit) break;
    if (stands_on(h, step)) {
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
  return sweep(p, p - Vec3(0, skin_ * 1.5f + kProbe, 0), shape_);
}

bool CharacterMotion::ground_below(Vec3 p) const {
  Hit h = below(p);
  return h.hit && stands_on(h, Vec3(0));
}

void CharacterMotion::settle(Pass& result) const {
  Pass snap;
  Vec3 q = fall(result.end, mover_.step_offset_, snap, Vec3(0));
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
  result.end = fall(result.end, snap.steep_at + kProbe, slide, Vec3(0));
  result.flags |= slide.flags;
}

}  // namespace fr

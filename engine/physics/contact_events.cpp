// Trigger enter / stay / exit and collision-begin notifications, found from the contact points
// of the last physics step and delivered to the behaviours of both objects.
#include <algorithm>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_service.h"

namespace fr {
namespace {

// The collider record a contact or hit on r means: a body's compound child, or r itself.
PhysicsBody* collider_record(PhysicsBody* r, int child) {
  if (!r) return nullptr;
  // A record without a rigidbody stands for itself, provided it has a collider. A rigidbody's
  // record is only a container, so one of its children has to be found.
  if (!r->rigidbody) return r->collider ? r : nullptr;
  if (r->children.empty()) return nullptr;
  if (child >= 0 && static_cast<size_t>(child) < r->children.size()) {
    return r->children[static_cast<size_t>(child)];
  }
  // An index outside the list falls back to the first child, so the contact still reaches a
  // collider. With 3 children, index 2 gives the third, while -1 or 3 gives the first.
  return r->children.front();
}

// The same key comes out for either order: ids 7 and 3 give 3 in the high half and 7 in the low.
// The cast must come before the shift, as shifting a 32-bit value by 32 is undefined.
uint64_t pair_key(uint32_t a, uint32_t b) {
  return (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

// A child collider moves with the body it belongs to; one with no rigid body counts as resting.
Vec3 record_velocity(const PhysicsBody& r) {
  if (r.mover) return r.mover->velocity();
  const PhysicsBody* body = r.rigidbody ? &r : r.body;
  if (!body || !body->rigid()) return Vec3(0);
  // The contacts are read after the step, when the solver may already have changed a dynamic
  // body's velocity, so the saved one is reported.
  if (body->motion == Motion::dynamic) return body->pre_velocity;
  return to_vec(body->rigid()->getLinearVelocity());
}

bool touching(const btManifoldPoint& p, bool trigger) {
  // A trigger has no contact response: only real overlap counts. Between solid bodies a point
  // the solver pushed on counts as well, since it may rest at a tiny positive distance.
  return p.getDistance() < 0 || (!trigger && p.getAppliedImpulse() > 0);
}

bool live(const Collider* c) {
  return c && c->alive();
}

}  // namespace

Collider* PhysicsService::hit_collider(const btCollisionObject* o, int child) const {
  PhysicsBody* r = collider_record(body_of(o), child);
  return r ? r->collider : nullptr;
}

// Pairs keep raw record pointers that make_events() follows for exits, so a record must be purged
// before it is freed. A purged trigger pair sends no exit, and if it still touches at the next
// step it enters anew.
void PhysicsService::purge_pairs(const PhysicsBody& r) {
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                              [&r](const Pair& p) { return p.a == &r || p.b == &r; }),
               pairs_.end());
}

// Fills current_ with one entry for each touching pair, sorted by key. Colliders are looked up per
// contact point, because one manifold between compound bodies can hold points of several children.
void PhysicsService::collect_pairs() {
  current_.clear();
  int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    PhysicsBody* r0 = body_of(m->getBody0());
    PhysicsBody* r1 = body_of(m->getBody1());
    if (!r0 || !r1) continue;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      PhysicsBody* c0 = collider_record(r0, p.m_index0);
      PhysicsBody* c1 = collider_record(r1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      bool trigger = c0->trigger || c1->trigger;
      if (!touching(p, trigger)) continue;
      Pair pair;
      pair.key = pair_key(c0->id, c1->id);
      // a is the side with the lower id, whatever Bullet's order. If body 0 has id 9 and body 1
      // has id 4, a is body 1's collider, and fill_collision() must flip the normal.
      pair.a_is_body0 = c0->id < c1->id;
      pair.a = pair.a_is_body0 ? c0 : c1;
      pair.b = pair.a_is_body0 ? c1 : c0;
      pair.trigger = trigger;
      pair.manifold = m;
      current_.push_back(pair);
    }
  }
  std::sort(current_.begin(), current_.end(),
            [](const Pair& x, const Pair& y) { return x.key < y.key; });
  // unique() drops only neighbours, so the sort has to come first. The merge in make_events()
  // needs both the order and the single entries.
  current_.erase(std::unique(current_.begin(), current_.end(),
                             [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                 current_.end());
}

// Each side gets the other's velocity minus its own. If a rests and b falls at (0, -3, 0), for_a
// holds (0, -3, 0) and for_b (0, 3, 0).
void PhysicsService::fill_collision(const Pair& p, Collision& for_a, Collision& for_b) const {
  Vec3 va = record_velocity(*p.a);
  Vec3 vb = record_velocity(*p.b);
  for_a = Collision{};
  for_b = Collision{};
  for_a.collider = for_b.this_collider = p.b->collider;
  for_a.this_collider = for_b.collider = p.a->collider;
  for_a.relative_velocity = vb - va;
  for_b.relative_velocity = va - vb;
  const btPersistentManifold& m = *p.manifold;
  for (int j = 0; j < m.getNumContacts() && for_a.contact_count < Collision::kMaxContacts; ++j) {
    const btManifoldPoint& pt = m.getContactPoint(j);
    if (!touching(pt, false)) continue;
    // Bullet's normal points from body 1 towards body 0.
    Vec3 towards_a = to_vec(pt.m_normalWorldOnB) * (p.a_is_body0 ? 1.0f : -1.0f);
    Vec3 point = to_vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
    float separation = static_cast<float>(pt.getDistance());
    for_a.contacts[for_a.contact_count++] = ContactPoint{point, towards_a, separation};
    for_b.contacts[for_b.contact_count++] = ContactPoint{point, -towards_a, separation};
  }
}

// Merges the last step's pairs with the current ones, both sorted by key. With keys {2, 5} before
// and {5, 8} now, 2 has ended, 5 goes on and 8 is new. Solid pairs are reported only when new.
void PhysicsService::make_events() {
  events_.clear();
  auto push = [this](EventKind kind, const Pair& p) {
    Event& e = events_.emplace_back();
    e.kind = kind;
    // The trigger's own behaviours hear first: they may switch it off for the other side.
    bool swap = !p.a->trigger && p.b->trigger;
    e.a.reset(swap ? p.b->collider : p.a->collider);
    e.b.reset(swap ? p.a->collider : p.b->collider);
    // Neither side of a collision is a trigger, so no swap took place and for_a belongs to e.a.
    // The manifold is read only here, for pairs collected in this step; those kept in pairs_ may
    // point to one that is gone.
    if (kind == EventKind::collision_enter) fill_collision(p, e.for_a, e.for_b);
  };
  size_t i = 0, j = 0;
  while (i < pairs_.size() || j < current_.size()) {
    if (j == current_.size() || (i < pairs_.size() && pairs_[i].key < current_[j].key)) {
      if (pairs_[i].trigger) push(EventKind::trigger_exit, pairs_[i]);
      ++i;
    } else if (i == pairs_.size() || current_[j].key < pairs_[i].key) {
      push(current_[j].trigger ? EventKind::trigger_enter : EventKind::collision_enter,
           current_[j]);
      ++j;
    } else {
      if (current_[j].trigger) push(EventKind::trigger_stay, current_[j]);
      ++i;
      ++j;
    }
  }
  pairs_.swap(current_);
}

void PhysicsService::deliver_events() {
  // A behaviour may disable or destroy either collider: each side is checked before its call.
  for (size_t i = 0; i < events_.size(); ++i) {
    // This reference points into events_, so nothing may append to the list while behaviours run.
    const Event& e = events_[i];
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!live(a) || !live(b) || !a->body_ || !b->body_) continue;
    send(e.kind, *a, *b, &e.for_a);
    a = e.a.get();
    b = e.b.get();
    if (!live(a) || !live(b) || !a->body_ || !b->body_) continue;
    send(e.kind, *b, *a, &e.for_b);
  }
  events_.clear();
}

// When the rigidbody sits on the collider's own object, the behaviours there are called once, not
// twice.
void PhysicsService::send(EventKind kind, Collider& to, Collider& other,
                          const Collision* collision) {
  send_to_object(to.object(), kind, other, collision);
  // Behaviours on the body's object hear of what its child colliders touch.
  Rigidbody* rb = to.attached_rigidbody();
  if (rb && &rb->object() != &to.object()) {
    send_to_object(rb->object(), kind, other, collision);
  }
}

void PhysicsService::send_to_object(GameObject& o, EventKind kind, Collider& other,
                                    const Collision* c) {
  for (size_t i = 0; i < o.components().size(); ++i) {
    // The component's type says whether it is a behaviour: a character standing in a trigger
    // hears of it every step, and a dynamic cast of each of its components cost more than that.
    Component* component = o.components()[i].get();
    if (!component || !component->type().behaviour) continue;
    auto* b = static_cast<Behaviour*>(component);
    if (!b->active_and_enabled()) continue;
    switch (kind) {
      case EventKind::trigger_enter:
        b->on_trigger_enter(other);
        break;
      case EventKind::trigger_stay:
        b->on_trigger_stay(other);
        break;
      case EventKind::trigger_exit:
        b->on_trigger_exit(other);
        break;
      case EventKind::collision_enter:
        b->on_collision_enter(*c);
        break;
    }
  }
}

}  // namespace fr

/*
 * Mirrors the scene's colliders and rigid bodies into a Bullet world and carries simulated poses
 * back. An attached component owns a PhysicsBody record; a plain solid collider under an attached
 * body becomes a child of that body's compound shape, while triggers, meshes and movers get a
 * collision object of their own. Moves made by code arrive through sync, which compares a
 * transform's change stamp with the record's; poses written here store the new stamp, so they are
 * not read back as moves. Bullet takes filter bits when an object is added, so layer changes go
 * through removal and re-adding.
 */
#include "engine/physics/physics_service.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/shapes.h"

namespace fr {
namespace {

constexpr float kFriction = 0.6f;
constexpr float kScaleTolerance = 1e-5f;

// A quaternion and its negation are the same rotation, so the dot product is taken without its
// sign. It is the cosine of half the angle between the two, so turns below about 0.0028 radians
// count as equal.
bool same_transform(const btTransform& a, const btTransform& b) {
  constexpr btScalar eps = 1e-6f;
  return (a.getOrigin() - b.getOrigin()).length2() < eps * eps &&
         std::fabs(a.getRotation().dot(b.getRotation())) > 1 - eps;
}

// Bullet's damping is a fraction lost per second; the scene's drag is a rate.
btScalar damping(float drag) {
  // Bullet scales velocity by (1 - damping)^dt, which with this value becomes exp(-drag * dt). A
  // drag of 1 gives 0.632, so 0.368 of the speed is left after a second; a negative drag counts as
  // 0.
  return static_cast<btScalar>(1 - std::exp(-std::max(drag, 0.0f)));
}

}  // namespace

// Each Bullet part keeps raw pointers to the ones built before it, so the order here matters. The
// header declares the members in that order too, so the dynamics world is destroyed before the
// parts it uses.
PhysicsService::PhysicsService(World& world) : world_(world) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>(RestingPairs::construction_info());
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  resting_pairs_.install(*config_, *dispatcher_);
  broadphase_ = std::make_unique<QueryBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                        solver_.get(), config_.get());
  dynamics_->setGravity(btVector3(0, -9.81f, 0));
  // An installed callback replaces Bullet's own group and mask test, which is why PairFilter has
  // to repeat that test itself.
  dynamics_->getPairCache()->setOverlapFilterCallback(&filter_);
  // We keep our own skin; Bullet's continuous collision must not allow any penetration.
  dynamics_->getDispatchInfo().m_allowedCcdPenetration = 0;
  // Fixed colliders sleep; their bounds are refreshed when code moves them.
  dynamics_->setForceUpdateAllAabbs(false);
  // All bits set: layers collide until ignore_layer_collision clears a pair.
  for (uint32_t& row : rows_)
    row = ~0u;
}

// The objects leave the Bullet world before their records are freed, because the world holds raw
// pointers to them. Components can outlive the service, so their back pointers are cleared as
// well.
PhysicsService::~PhysicsService() {
  for (auto& r : bodies_) {
    remove_from_world(*r);
    if (r->collider) r->collider->body_ = nullptr;
    if (r->rigidbody) r->rigidbody->body_ = nullptr;
  }
  bodies_.clear();
}

PhysicsService* PhysicsService::of(const Component& c) {
  World& w = c.world();
  // The only implementation of Physics: a plain cast, not a search of the class tree.
  return w.has_physics() ? static_cast<PhysicsService*>(&w.physics()) : nullptr;
}

// --- records ---------------------------------------------------------------------------------

PhysicsBody& PhysicsService::new_record(GameObject& owner) {
  auto r = std::make_unique<PhysicsBody>();
  r->id = next_id_++;
  // The index lets free_record find the slot without a search. Records live behind unique_ptr, so
  // pointers to them survive growth and reordering of bodies_.
  r->index = bodies_.size();
  r->owner = &owner;
  r->layer = owner.layer();
  owner.track_moves();
  bodies_.push_back(std::move(r));
  return *bodies_.back();
}

// Fills the gap with the last record: freeing B from A B C D leaves A D C, with D's index now 1.
// The order of bodies_ changes, so this must not run inside a loop over bodies_; by then the
// record must be out of the world and r is dangling afterwards.
void PhysicsService::free_record(PhysicsBody& r) {
  size_t i = r.index;
  if (i + 1 != bodies_.size()) {
    std::swap(bodies_[i], bodies_.back());
    bodies_[i]->index = i;
  }
  bodies_.pop_back();
}

// Does nothing for a record already in the world or for a compound child, which has no object of
// its own. The layer is read afresh here, so r.layer is the layer Bullet is filtering by.
void PhysicsService::add_to_world(PhysicsBody& r) {
  if (r.in_world || !r.object) return;
  r.layer = r.owner->layer();
  int group = static_cast<int>(1u << r.layer);
  int mask = static_cast<int>(rows_[r.layer]);
  if (r.rigidbody && r.children.empty()) group = mask = 0;  // nothing to touch yet
  if (btRigidBody* b = r.rigid()) {
    dynamics_->addRigidBody(b, group, mask);
    // Has to follow addRigidBody, which may itself write the world's gravity into the body.
    b->setGravity(r.rigidbody->use_gravity() && !r.rigidbody->is_kinematic()
                      ? dynamics_->getGravity()
                      : btVector3(0, 0, 0));
  } else {
    dynamics_->addCollisionObject(r.object.get(), group, mask);
  }
  r.in_world = true;
  memo_.fit(bodies_.size());
}

void PhysicsService::remove_from_world(PhysicsBody& r) {
  if (!r.in_world) return;
  if (btRigidBody* b = r.rigid()) {
    dynamics_->removeRigidBody(b);
  } else {
    dynamics_->removeCollisionObject(r.object.get());
  }
  r.in_world = false;
}

void PhysicsService::readd(PhysicsBody& r) {
  if (!r.in_world) return;
  remove_from_world(r);
  add_to_world(r);
}

// A mover's capsule stays upright however its owner is turned; only its centre follows the
// rotation. For other colliders the scale is already built into the shape, so the pose carries
// just position and rotation.
btTransform PhysicsService::collider_world_transform(const PhysicsBody& r) const {
  const Transform& t = r.owner->transform();
  if (r.mover) return btTransform(btQuaternion::getIdentity(), to_bt(mover_center(*r.mover)));
  return to_bt(t.transform_point(local_center(*r.collider)), t.rotation());
}

// Both poses come from the scene's transforms, not from Bullet. With an unturned body at x = 10
// and a collider at x = 12, the child sits at x = 2.
btTransform PhysicsService::child_relative_transform(const PhysicsBody& r) const {
  const Transform& bt = r.body->owner->transform();
  return to_bt(bt.position(), bt.rotation()).inverse() * collider_world_transform(r);
}

Vec3 PhysicsService::mover_center(const CharacterController& mover) const {
  const Transform& t = mover.transform();
  return t.position() + rotate(t.rotation(), mover.center());
}

// --- colliders -------------------------------------------------------------------------------

void PhysicsService::attach(Collider& c) {
  if (c.body_ || !c.active_and_enabled()) return;
  PhysicsBody& r = new_record(c.object());
  r.collider = &c;
  r.mover = dynamic_cast<CharacterController*>(&c);
  r.trigger = !r.mover && c.is_trigger();
  c.body_ = &r;
  r.scale = c.transform().lossy_scale();
  r.shape = make_shape(c, r.scale, r.mesh);
  r.stamp = c.transform().change_stamp();
  Rigidbody* rb = c.attached_rigidbody();
  // The body may exist in the scene without being attached yet. The collider then stands alone as
  // fixed, and adopt_colliders reattaches it once the body arrives.
  PhysicsBody* body = rb ? rb->body_ : nullptr;
  bool mesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
  if (body && !r.trigger && !r.mover && !mesh) {
    r.body = body;
    r.child = true;
    r.child_transform = child_relative_transform(r);
    body->children.push_back(&r);
    rebuild_compound(*body);
  } else {
    make_standalone(r, body);
  }
}

// Gives the record its own collision object. The carrier is remembered even though the shape is
// not part of its compound, so that wants_pair can keep a riding collider from pairing with its
// own body.
void PhysicsService::make_standalone(PhysicsBody& r, PhysicsBody* carrier) {
  r.body = carrier;
  r.child = false;
  r.motion = r.mover || carrier ? Motion::kinematic : Motion::fixed;
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(r.shape.get());
  o->setUserPointer(&r);
  int flags = r.motion == Motion::fixed ? btCollisionObject::CF_STATIC_OBJECT
                                        : btCollisionObject::CF_KINEMATIC_OBJECT;
  // Contacts are still found for a trigger, but the solver does not push anything apart because of
  // them.
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  o->setFriction(kFriction);
  o->setWorldTransform(collider_world_transform(r));
  // With forced bounds updates switched off, Bullet refreshes bounds of active objects only.
  // Kinematic objects must therefore never fall asleep, while fixed ones start asleep and cost
  // nothing per step.
  o->setActivationState(r.motion == Motion::fixed ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  r.object = std::move(o);
  add_to_world(r);
}

void PhysicsService::detach(Collider& c) {
  PhysicsBody* r = c.body_;
  if (!r) return;
  purge_pairs(*r);
  if (r->child) {
    // The body is null when detach(Rigidbody&) has already cut the child loose. Otherwise the
    // compound must be rebuilt before free_record, since it holds a raw pointer to the shape that
    // the record owns.
    if (PhysicsBody* body = r->body) {
      auto& kids = body->children;
      kids.erase(std::remove(kids.begin(), kids.end(), r), kids.end());
      rebuild_compound(*body);
    }
  } else {
    remove_from_world(*r);
  }
  c.body_ = nullptr;
  free_record(*r);
}

// The collider ends up with a new record and a new id, unlike a change of scale in sync_collider,
// which keeps both.
void PhysicsService::reattach(Collider& c) {
  detach(c);
  attach(c);
}

// --- rigid bodies ----------------------------------------------------------------------------

void PhysicsService::attach(Rigidbody& rb) {
  if (rb.body_ || !rb.active_and_enabled()) return;
  PhysicsBody& r = new_record(rb.object());
  r.rigidbody = &rb;
  rb.body_ = &r;
  // Bullet needs a shape from the start, so the body begins with an empty compound;
  // adopt_colliders fills it at the end. There is no motion state, because poses are copied by
  // hand in sync_body and physics_step.
  r.shape = std::make_unique<btCompoundShape>(false);
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, r.shape.get());
  info.m_friction = kFriction;
  info.m_restitution = 0;
  auto body = std::make_unique<btRigidBody>(info);
  body->setUserPointer(&r);
  const Transform& t = rb.transform();
  btTransform pose = to_bt(t.position(), t.rotation());
  body->setWorldTransform(pose);
  // Bullet derives a kinematic body's velocity from the gap between this pose and the world
  // transform. Setting both alike keeps a new body from seeming to have leapt here from the
  // origin.
  body->setInterpolationWorldTransform(pose);
  r.stamp = t.change_stamp();
  r.object = std::move(body);
  configure_rigid(r);
  r.rigid()->setLinearVelocity(to_bt(rb.velocity_));
  r.rigid()->setAngularVelocity(to_bt(rb.angular_velocity_));
  add_to_world(r);
  adopt_colliders(rb);
}

void PhysicsService::adopt_colliders(Rigidbody& rb) {
  std::vector<Collider*> colliders;
  rb.object().get_components_in_children<Collider>(colliders);
  for (Collider* c : colliders) {
    // Colliders without a record are left for their own attach, and those that belong to a nested
    // body are passed over.
    if (c->body_ && c->attached_rigidbody() == &rb) reattach(*c);
  }
}

// Saves the velocities for a later attach, then works in two passes: all affected colliders are
// detached first and attached again only once rb.body_ is null, so they can't join the body that
// is leaving. They are gathered in a list beforehand because detaching reorders bodies_.
void PhysicsService::detach(Rigidbody& rb) {
  PhysicsBody* r = rb.body_;
  if (!r) return;
  rb.velocity_ = to_vec(r->rigid()->getLinearVelocity());
  rb.angular_velocity_ = to_vec(r->rigid()->getAngularVelocity());
  remove_from_world(*r);
  // Its colliders stay in the world on their own.
  std::vector<Collider*> again;
  for (PhysicsBody* child : r->children) {
    // Without a body, detaching the child skips a compound rebuild that would be thrown away at
    // once.
    child->body = nullptr;
    again.push_back(child->collider);
  }
  r->children.clear();
  // Finds the standalone riders: triggers, meshes and movers. The former children no longer point
  // to this record, so none is listed twice.
  for (auto& other : bodies_) {
    if (other->body == r) again.push_back(other->collider);
  }
  for (Collider* c : again)
    detach(*c);
  rb.body_ = nullptr;
  free_record(*r);
  for (Collider* c : again)
    attach(*c);
}

// The body is out of the world while mass and flags change, because Bullet decides how to treat a
// body from its flags at the time it is added.
void PhysicsService::body_changed(Rigidbody& rb) {
  PhysicsBody* r = rb.body_;
  if (!r) return;
  remove_from_world(*r);
  configure_rigid(*r);
  add_to_world(*r);
}

void PhysicsService::configure_rigid(PhysicsBody& r) {
  Rigidbody& rb = *r.rigidbody;
  btRigidBody& b = *r.rigid();
  int flags = b.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb.is_kinematic()) {
    b.setMassProps(0, btVector3(0, 0, 0));
    // setMassProps with zero mass raises the static flag. Writing the flags after it, from a copy
    // with that bit cleared, leaves the body kinematic and not static.
    b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.forceActivationState(DISABLE_DEACTIVATION);
    r.motion = Motion::kinematic;
  } else {
    btScalar mass = std::max(rb.mass(), 1e-4f);
    btVector3 inertia(mass * 0.1f, mass * 0.1f, mass * 0.1f);
    if (!r.children.empty()) r.shape->calculateLocalInertia(mass, inertia);
    b.setMassProps(mass, inertia);
    b.setCollisionFlags(flags);
    // Must be forced: the ordinary setter refuses to leave DISABLE_DEACTIVATION, which a formerly
    // kinematic body still has.
    b.forceActivationState(ACTIVE_TAG);
    b.activate(true);
    r.motion = Motion::dynamic;
    // Fast small bodies sweep instead of tunnelling.
    btVector3 lo, hi;
    r.shape->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 extent = hi - lo;
    // Half the thinnest side. For bounds of 1 x 0.2 x 1 this is 0.1, so a step longer than 0.1 is
    // swept, with a sphere of radius 0.05.
    btScalar smallest = std::min({extent.x(), extent.y(), extent.z()}) * 0.5f;
    if (!r.children.empty() && smallest > 0) {
      b.setCcdMotionThreshold(smallest);
      b.setCcdSweptSphereRadius(smallest * 0.5f);
    }
  }
  int body_flags = b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
  b.setFlags(rb.use_gravity() ? body_flags : body_flags | BT_DISABLE_WORLD_GRAVITY);
  b.setDamping(damping(rb.drag_), damping(rb.angular_drag_));
  b.updateInertiaTensor();
}

// Builds a fresh compound from the children's current child_transform values, which the caller
// must have set. Each child_index matches its position in the compound. Mass properties and sweep
// limits depend on the shape, so the body is configured again before it returns to the world.
void PhysicsService::rebuild_compound(PhysicsBody& body) {
  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(body.children.size()));
  for (size_t i = 0; i < body.children.size(); ++i) {
    PhysicsBody& child = *body.children[i];
    child.child_index = static_cast<int>(i);
    compound->addChildShape(child.child_transform, child.shape.get());
  }
  bool was_in_world = body.in_world;
  remove_from_world(body);
  body.object->setCollisionShape(compound.get());
  body.shape = std::move(compound);
  configure_rigid(body);
  if (was_in_world) add_to_world(body);
}

// --- following the transforms ----------------------------------------------------------------

void PhysicsService::sync() {
  world_.take_moved(moved_);
  for (const Ref<GameObject>& ref : moved_) {
    // An object destroyed since it moved gives null here and is skipped.
    if (GameObject* o = ref.get()) sync_object(*o);
  }
}

void PhysicsService::sync_object(GameObject& o) {
  static const TypeInfo& rigidbody = type_of<Rigidbody>();
  static const TypeInfo& collider = type_of<Collider>();
  for (size_t i = 0; i < o.components().size(); ++i) {
    Component* c = o.components()[i].get();
    if (c->type().is_a(rigidbody, c)) {
      if (auto* rb = static_cast<Rigidbody*>(c); rb->body_) sync_body(*rb->body_);
    } else if (c->type().is_a(collider, c)) {
      if (auto* col = static_cast<Collider*>(c); col->body_) sync_collider(*col->body_);
    }
  }
}

// Takes the cheapest path that fits the change: a new shape if the scale changed, a new child pose
// if the collider is part of a compound, otherwise just a new object pose.
void PhysicsService::sync_collider(PhysicsBody& r) {
  const Transform& t = r.owner->transform();
  if (t.change_stamp() == r.stamp) return;
  r.stamp = t.change_stamp();
  Vec3 scale = t.lossy_scale();
  if (!r.mover && glm::any(glm::greaterThan(glm::abs(scale - r.scale), Vec3(kScaleTolerance)))) {
    // A new shape keeps the record (and so the trigger pairs it is part of).
    r.scale = scale;
    r.shape = make_shape(*r.collider, scale, r.mesh);
    if (r.child) {
      r.child_transform = child_relative_transform(r);
      rebuild_compound(*r.body);
    } else {
      bool was_in_world = r.in_world;
      remove_from_world(r);
      r.object->setCollisionShape(r.shape.get());
      r.object->setWorldTransform(collider_world_transform(r));
      if (was_in_world) add_to_world(r);
    }
    return;
  }
  if (r.child) {
    btTransform rel = child_relative_transform(r);
    // When a body moves, its colliders move along and their relative poses stay the same, so the
    // compound is left alone.
    if (same_transform(rel, r.child_transform)) return;
    r.child_transform = rel;
    auto* compound = static_cast<btCompoundShape*>(r.body->shape.get());
    compound->updateChildTransform(r.child_index, rel, true);
    if (r.body->in_world) dynamics_->updateSingleAabb(r.body->object.get());
    return;
  }
  r.object->setWorldTransform(collider_world_transform(r));
  if (r.in_world) dynamics_->updateSingleAabb(r.object.get());
}

void PhysicsService::sync_body(PhysicsBody& r) {
  const Transform& t = r.owner->transform();
  if (t.change_stamp() == r.stamp) return;
  r.stamp = t.change_stamp();
  btRigidBody& b = *r.rigid();
  btTransform pose = to_bt(t.position(), t.rotation());
  b.setWorldTransform(pose);
  // A dynamic body is teleported: both poses jump together and its velocity is kept. A kinematic
  // one keeps its old interpolation pose, from which Bullet works out the velocity it passes on to
  // bodies it touches.
  if (r.motion == Motion::dynamic) {
    b.setInterpolationWorldTransform(pose);
    b.activate(true);
  }
  if (r.in_world) dynamics_->updateSingleAabb(&b);
}

void PhysicsService::refresh_layers() {
  for (auto& r : bodies_) {
    // Compares with the layer used at the last add, which finds layer changes by polling.
    if (r->in_world && r->owner->layer() != r->layer) readd(*r);
  }
}

void PhysicsService::place_mover(CharacterController& mover, Vec3 capsule_center) {
  PhysicsBody& r = *mover.body_;
  r.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), to_bt(capsule_center)));
  if (r.in_world) dynamics_->updateSingleAabb(r.object.get());
  Transform& t = mover.transform();
  // The inverse of mover_center. With an unturned owner and a local centre of (0, 1, 0), a capsule
  // at (3, 1, 5) puts the owner at (3, 0, 5).
  t.set_position(capsule_center - rotate(t.rotation(), mover.center()));
  r.stamp = t.change_stamp();
}

// --- layers ----------------------------------------------------------------------------------

void PhysicsService::ignore_layer_collision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  const uint32_t row_a = rows_[a], row_b = rows_[b];
  if (ignore) {
    // Both rows change together, so the matrix stays symmetric: ignoring 3 and 8 clears bit 8 of
    // row 3 and bit 3 of row 8.
    rows_[a] &= ~(1u << b);
    rows_[b] &= ~(1u << a);
  } else {
    rows_[a] |= 1u << b;
    rows_[b] |= 1u << a;
  }
  // Nothing to refresh when the pair was already so (every character's start asks for the same
  // pairs, and re-adding a crowd's bodies for each of them is quadratic in the crowd).
  if (rows_[a] == row_a && rows_[b] == row_b) return;
  // Re-adding refreshes each proxy's mask and its pairs at once.
  for (auto& r : bodies_) {
    if (r->in_world && (r->layer == a || r->layer == b)) readd(*r);
  }
}

bool PhysicsService::get_ignore_layer_collision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !layers_collide(a, b);
}

Vec3 PhysicsService::gravity() const {
  return to_vec(dynamics_->getGravity());
}

void PhysicsService::set_gravity(Vec3 g) {
  dynamics_->setGravity(to_bt(g));
  // Bullet's own setGravity passes over sleeping bodies, so they are updated and woken here.
  for (auto& r : bodies_) {
    btRigidBody* b = r->rigid();
    if (b && r->rigidbody->use_gravity() && r->motion == Motion::dynamic) {
      b->setGravity(to_bt(g));
      b->activate(true);
    }
  }
}

LayerMask PhysicsService::default_raycast_mask() const {
  return world_.default_raycast_mask();
}

bool PhysicsService::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                         btBroadphaseProxy* p1) const {
  // Both sides must accept each other. A body without colliders was added with group and mask 0,
  // so it fails here.
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask)) {
    return false;
  }
  const PhysicsBody* a = body_of(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const PhysicsBody* b = body_of(static_cast<const btCollisionObject*>(p1->m_clientObject));
  return a && b && wants_pair(*a, *b);
}

// Decides which records may form a pair. A body's record stands for itself and a riding collider
// for its carrier, so parts of one body never meet. A trigger pairs with anything else unless both
// are fixed; solid pairs need a dynamic side, so a kinematic mover and a fixed wall form none.
bool PhysicsService::wants_pair(const PhysicsBody& a, const PhysicsBody& b) {
  if (a.motion == Motion::fixed && b.motion == Motion::fixed) return false;
  if (a.owner == b.owner) return false;
  const PhysicsBody* ba = a.rigidbody ? &a : a.body;
  const PhysicsBody* bb = b.rigidbody ? &b : b.body;
  if (ba && ba == bb) return false;
  if (a.trigger || b.trigger) return true;
  return a.motion == Motion::dynamic || b.motion == Motion::dynamic;
}

// --- the frame -------------------------------------------------------------------------------

void PhysicsService::physics_step(World&, float dt) {
  sync();
  refresh_layers();
  for (auto& r : bodies_) {
    if (r->motion == Motion::dynamic && r->rigid()) {
      // Kept from before the step, because the solver overwrites the velocity.
      r->pre_velocity = to_vec(r->rigid()->getLinearVelocity());
    }
  }
  // With 0 substeps Bullet advances once by exactly dt, without splitting or interpolating.
  dynamics_->stepSimulation(dt, 0);
  for (auto& r : bodies_) {
    btRigidBody* b = r->rigid();
    // Sleeping bodies have not moved; writing their poses would only mark their transforms as
    // changed.
    if (!b || r->motion != Motion::dynamic || !r->in_world || !b->isActive()) continue;
    const btTransform& pose = b->getWorldTransform();
    Transform& t = r->owner->transform();
    t.set_pose(to_vec(pose.getOrigin()), to_quat(pose.getRotation()));
    r->stamp = t.change_stamp();
  }
  // Poses are written back first, so behaviours notified of a contact see the positions after the
  // step.
  collect_pairs();
  make_events();
  deliver_events();
}

void PhysicsService::object_destroyed(GameObject& object) {
  for (size_t i = 0; i < object.components().size(); ++i) {
    Component* c = object.components()[i].get();
    if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
      // Detaching a body attaches its colliders again on their own; those on this object are then
      // detached as the loop reaches them.
      detach(*rb);
    } else if (auto* col = dynamic_cast<Collider*>(c)) {
      detach(*col);
    }
  }
}

void PhysicsService::scene_unloaded(World&) {
  // Pairs hold raw record pointers, so none is carried over from the unloaded scene.
  pairs_.clear();
  current_.clear();
  moved_.clear();
}

}  // namespace fr

// The rigid body component: mass, gravity, the kinematic flag and velocities.
#include <cmath>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_service.h"

namespace fr {

// Lets go of the body if one is still attached at destruction; without one the service isn't even
// looked up.
Rigidbody::~Rigidbody() {
  if (!body_) return;
  if (PhysicsService* s = PhysicsService::of(*this)) s->detach(*this);
}

void Rigidbody::on_enable() {
  if (PhysicsService* s = PhysicsService::of(*this)) s->attach(*this);
}

void Rigidbody::on_disable() {
  if (PhysicsService* s = PhysicsService::of(*this)) s->detach(*this);
}

void Rigidbody::on_destroy() {
  on_disable();
}

// Passes changed settings on to the service. Without a body the setters only store their values.
void Rigidbody::refresh() {
  if (!body_) return;
  if (PhysicsService* s = PhysicsService::of(*this)) s->body_changed(*this);
}

void Rigidbody::set_mass(float mass) {
  mass_ = mass;
  refresh();
}

void Rigidbody::set_use_gravity(bool on) {
  use_gravity_ = on;
  refresh();
}

void Rigidbody::set_kinematic(bool kinematic) {
  // Setting the same value again doesn't disturb the body.
  if (is_kinematic_ == kinematic) return;
  is_kinematic_ = kinematic;
  refresh();
}

// The live Bullet body has the current value, as the simulation changes it; the field answers only
// while there is none.
Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = body_ ? body_->rigid() : nullptr) return to_vec(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::set_velocity(Vec3 v) {
  velocity_ = v;
  if (btRigidBody* b = body_ ? body_->rigid() : nullptr) {
    b->setLinearVelocity(to_bt(v));
    // A sleeping body isn't simulated, so without waking it the new velocity would have no effect.
    b->activate(true);
  }
}

Vec3 Rigidbody::angular_velocity() const {
  if (btRigidBody* b = body_ ? body_->rigid() : nullptr) return to_vec(b->getAngularVelocity());
  return angular_velocity_;
}

void Rigidbody::set_angular_velocity(Vec3 w) {
  angular_velocity_ = w;
  if (btRigidBody* b = body_ ? body_->rigid() : nullptr) {
    b->setAngularVelocity(to_bt(w));
    b->activate(true);
  }
}

// Without a live body the force is dropped, not stored, unlike an impulse.
void Rigidbody::add_force(Vec3 force) {
  if (btRigidBody* b = body_ ? body_->rigid() : nullptr) {
    b->applyCentralForce(to_bt(force));
    b->activate(true);
  }
}

void Rigidbody::add_impulse(Vec3 impulse) {
  if (btRigidBody* b = body_ ? body_->rigid() : nullptr) {
    b->applyCentralImpulse(to_bt(impulse));
    b->activate(true);
  } else if (mass_ > 0) {
    // With no body yet, the impulse becomes a change of the stored velocity: 10 on a mass of 2
    // adds 5. The mass check avoids dividing by zero.
    velocity_ += impulse / mass_;
  }
}

bool Rigidbody::sleeping() const {
  btRigidBody* b = body_ ? body_->rigid() : nullptr;
  // Kinematic bodies, and components without a live body, never count as sleeping.
  return b && !is_kinematic_ && !b->isActive();
}

void Rigidbody::wake_up() {
  if (btRigidBody* b = body_ ? body_->rigid() : nullptr) b->activate(true);
}

std::string Rigidbody::validate() const {
  if (!std::isfinite(mass_) || !(mass_ > 0)) return "mass must be positive";
  // The negated comparisons also catch NaN, which a plain "< 0" would let through.
  if (!(drag_ >= 0) || !(angular_drag_ >= 0)) return "drag must not be negative";
  return {};
}

}  // namespace fr

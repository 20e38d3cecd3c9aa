// The collider components: their fields, checks and how they enter and leave the world.
#include <cmath>

#include "engine/physics/physics_service.h"

namespace fr {
namespace {

// A NaN component fails its comparison and so counts as not positive, but infinity passes. That is
// why validate() asks finite() first.
bool positive(Vec3 v) {
  return v.x > 0 && v.y > 0 && v.z > 0;
}
bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// A null body_ means there is nothing to take out of the world, so the service is not even looked
// up.
Collider::~Collider() {
  if (!body_) return;
  if (PhysicsService* s = PhysicsService::of(*this)) s->detach(*this);
}

void Collider::set_trigger(bool trigger) {
  // Setting the same value again must not cost a reattach, which shape_changed() does for a
  // collider with a body.
  if (is_trigger_ == trigger) return;
  is_trigger_ = trigger;
  shape_changed();
}

// Looked up on each call, so no cached pointer can go stale when the hierarchy changes. The body
// may sit on the collider's own object, which event sending checks for so that one object does not
// hear twice.
Rigidbody* Collider::attached_rigidbody() const {
  return object().get_component_in_parent<Rigidbody>();
}

void Collider::on_enable() {
  if (PhysicsService* s = PhysicsService::of(*this)) s->attach(*this);
}

void Collider::on_disable() {
  if (PhysicsService* s = PhysicsService::of(*this)) s->detach(*this);
}

void Collider::on_destroy() {
  on_disable();
}

// The setters store their field before calling this, so the reattach works from the new value.
// While body_ is null only the field changes.
void Collider::shape_changed() {
  if (!body_) return;
  if (PhysicsService* s = PhysicsService::of(*this)) s->reattach(*this);
}

void BoxCollider::set_center(Vec3 c) {
  center_ = c;
  shape_changed();
}

void BoxCollider::set_size(Vec3 s) {
  size_ = s;
  shape_changed();
}

// Returns an empty string when the fields are fine, otherwise the message for the first rule
// broken.
std::string BoxCollider::validate() const {
  if (!finite(center_) || !finite(size_)) return "center and size must be finite";
  if (!positive(size_)) return "size must be positive";
  return {};
}

void SphereCollider::set_center(Vec3 c) {
  center_ = c;
  shape_changed();
}

void SphereCollider::set_radius(float r) {
  radius_ = r;
  shape_changed();
}

std::string SphereCollider::validate() const {
  if (!finite(center_) || !std::isfinite(radius_)) return "center and radius must be finite";
  if (!(radius_ > 0)) return "radius must be positive";
  return {};
}

void CapsuleCollider::set_center(Vec3 c) {
  center_ = c;
  shape_changed();
}

void CapsuleCollider::set_radius(float r) {
  radius_ = r;
  shape_changed();
}

void CapsuleCollider::set_height(float h) {
  height_ = h;
  shape_changed();
}

void CapsuleCollider::set_direction(int axis) {
  direction_ = axis;
  shape_changed();
}

std::string CapsuleCollider::validate() const {
  if (!finite(center_) || !std::isfinite(radius_) || !std::isfinite(height_)) {
    return "center, radius and height must be finite";
  }
  if (!(radius_ > 0)) return "radius must be positive";
  if (!(height_ > 0)) return "height must be positive";
  if (direction_ < 0 || direction_ > 2) return "direction must be 0 (x), 1 (y) or 2 (z)";
  return {};
}

// The arrays are kept even while a primitive is named, but triangles() hands them out only when
// primitive_ is empty.
void MeshCollider::set_mesh(std::vector<Vec3> vertices, std::vector<int> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  shape_changed();
}

void MeshCollider::set_primitive(std::string name) {
  primitive_ = std::move(name);
  shape_changed();
}

// Replaces whatever the two arrays held. A primitive name wins over the stored mesh, and a name
// that validate() would refuse leaves both arrays empty.
void MeshCollider::triangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
  vertices.clear();
  indices.clear();
  if (primitive_.empty()) {
    vertices = vertices_;
    indices = indices_;
  } else if (primitive_ == "plane") {
    // A 10 by 10 square at y = 0. By the right-hand rule, triangle 0, 2, 1 gives (10, 0, 10) x
    // (10, 0, 0) = (0, 100, 0), so it faces up.
    vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    indices = {0, 2, 1, 0, 3, 2};
  } else if (primitive_ == "quad") {
    // The same index order as the plane, but in the xy plane it makes the face point along -z.
    vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    indices = {0, 2, 1, 0, 3, 2};
  } else if (primitive_ == "cube") {
    for (int i = 0; i < 8; ++i) {
      // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is (0.5,
      // -0.5, 0.5). The indices below rely on this numbering to wind each face outwards.
      vertices.push_back(Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f));
    }
    indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
               2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  }
}

std::string MeshCollider::validate() const {
  // With a primitive named, the stored mesh is not used and so is not checked.
  if (!primitive_.empty()) {
    if (primitive_ != "plane" && primitive_ != "quad" && primitive_ != "cube") {
      return "unknown primitive \"" + primitive_ + "\" (plane, quad or cube)";
    }
    return {};
  }
  if (indices_.empty()) return "a mesh needs a primitive or at least one triangle";
  if (indices_.size() % 3 != 0) return "indices must come in threes";
  for (Vec3 v : vertices_) {
    if (!finite(v)) return "vertices must be finite";
  }
  for (int i : indices_) {
    // The sign is tested before the cast to an unsigned type. With no vertices, the first index
    // already fails here.
    if (i < 0 || static_cast<size_t>(i) >= vertices_.size()) {
      return "index " + std::to_string(i) + " is out of range";
    }
  }
  return {};
}

void CharacterController::set_center(Vec3 c) {
  center_ = c;
  shape_changed();
}

void CharacterController::set_radius(float r) {
  radius_ = r;
  shape_changed();
}

void CharacterController::set_height(float h) {
  height_ = h;
  shape_changed();
}

std::string CharacterController::validate() const {
  if (!finite(center_) || !std::isfinite(radius_) || !std::isfinite(height_)) {
    return "center, radius and height must be finite";
  }
  if (!(radius_ > 0)) return "radius must be positive";
  if (!(height_ > 0)) return "height must be positive";
  // Equality passes: height 2 with radius 1 leaves no straight part, just a sphere.
  if (radius_ > height_ * 0.5f) return "radius must not exceed half the height";
  // These limits have no finite check above, so the negated comparisons matter: NaN fails them and
  // is refused.
  if (!(skin_width_ >= 0)) return "skinWidth must not be negative";
  if (!(step_offset_ >= 0)) return "stepOffset must not be negative";
  if (!(slope_limit_ >= 0 && slope_limit_ <= 180)) return "slopeLimit must lie in 0..180";
  if (!(min_move_distance_ >= 0)) return "minMoveDistance must not be negative";
  return {};
}

// Clears the motion state before attaching, so nothing left from before a disable enters the first
// move.
void CharacterController::on_enable() {
  rising_ = false;
  carried_ = Vec3(0);
  Collider::on_enable();
}

// Without a service nothing moves and no contact is reported.
CollisionFlags CharacterController::move(Vec3 displacement) {
  PhysicsService* s = PhysicsService::of(*this);
  return s ? s->move_character(*this, displacement) : CollisionFlags::none;
}

}  // namespace fr

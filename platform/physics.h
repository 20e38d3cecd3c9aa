// Physics: colliders, rigid bodies, the character mover and the queries against the collision
// world. Layers filter everything: a query takes a layer mask, and a per-pair ignore matrix
// decides which layers touch (contacts, the mover, triggers; never queries).
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace fr {

class Rigidbody;
class PhysicsService;
struct PhysicsBody;

inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

// Base of every collision shape on a scene object. A trigger reports what is inside it instead of
// blocking; the behaviours of the trigger's object hear of it before those of the other object.
// A disabled collider, or one on an inactive object, is not in the collision world.
class Collider : public Component {
 public:
  ~Collider() override;

  bool is_trigger() const { return is_trigger_; }
  void set_trigger(bool trigger);
  // The rigid body this collider moves with (on its object or an ancestor), or null.
  Rigidbody* attached_rigidbody() const;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 protected:
  Collider() = default;
  // Rebuilds the shape in the collision world after a shape field changed.
  void shape_changed();

  bool is_trigger_ = false;

 private:
  friend class PhysicsService;
  PhysicsBody* body_ = nullptr;
};

class BoxCollider final : public Collider {
 public:
  static void declare(Fields<BoxCollider>& f) {
    f.field("isTrigger", &BoxCollider::is_trigger_);
    f.field("center", &BoxCollider::center_);
    f.field("size", &BoxCollider::size_);
  }
  Vec3 center() const { return center_; }
  void set_center(Vec3 c);
  Vec3 size() const { return size_; }
  void set_size(Vec3 s);
  std::string validate() const override;

 private:
  Vec3 center_{0, 0, 0};
  Vec3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
 public:
  static void declare(Fields<SphereCollider>& f) {
    f.field("isTrigger", &SphereCollider::is_trigger_);
    f.field("center", &SphereCollider::center_);
    f.field("radius", &SphereCollider::radius_);
  }
  Vec3 center() const { return center_; }
  void set_center(Vec3 c);
  float radius() const { return radius_; }
  void set_radius(float r);
  std::string validate() const override;

 private:
  Vec3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

// A capsule along the local x, y or z axis (direction 0, 1, 2); height includes both caps.
class CapsuleCollider final : public Collider {
 public:
  static void declare(Fields<CapsuleCollider>& f) {
    f.field("isTrigger", &CapsuleCollider::is_trigger_);
    f.field("center", &CapsuleCollider::center_);
    f.field("radius", &CapsuleCollider::radius_);
    f.field("height", &CapsuleCollider::height_);
    f.field("direction", &CapsuleCollider::direction_);
  }
  Vec3 center() const { return center_; }
  void set_center(Vec3 c);
  float radius() const { return radius_; }
  void set_radius(float r);
  float height() const { return height_; }
  void set_height(float h);
  int direction() const { return direction_; }
  void set_direction(int axis);
  std::string validate() const override;

 private:
  Vec3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

// A static triangle mesh for level geometry: its own vertices and indices (three per triangle),
// or a named primitive ("plane": 10 x 10 in the xz plane, "quad": 1 x 1 in the xy plane,
// "cube": 1 x 1 x 1). It never moves with a dynamic rigid body.
class MeshCollider final : public Collider {
 public:
  static void declare(Fields<MeshCollider>& f) {
    f.field("isTrigger", &MeshCollider::is_trigger_);
    f.field("vertices", &MeshCollider::vertices_);
    f.field("indices", &MeshCollider::indices_);
    f.field("primitive", &MeshCollider::primitive_);
  }
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  void set_mesh(std::vector<Vec3> vertices, std::vector<int> indices);
  const std::string& primitive() const { return primitive_; }
  void set_primitive(std::string name);
  std::string validate() const override;

  // The triangles in use: the primitive's when one is named, else the own lists.
  void triangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const;

 private:
  std::vector<Vec3> vertices_;
  std::vector<int> indices_;
  std::string primitive_;
};

// Which sides of the character mover touched something during its last move.
enum class CollisionFlags : uint8_t { none = 0, sides = 1, above = 2, below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
  return a = a | b;
}
constexpr bool has(CollisionFlags flags, CollisionFlags side) {
  return (flags & side) != CollisionFlags::none;
}

// The character mover: an upright capsule moved by a displacement with collide-and-slide. It
// keeps skin_width away from obstacles, climbs steps up to step_offset, walks on slopes up to
// slope_limit degrees and treats steeper ones as walls. Setting its object's position directly
// carries the capsule along. Rays hit it and triggers see it while it is enabled.
class CharacterController final : public Collider {
 public:
  static void declare(Fields<CharacterController>& f) {
    f.field("center", &CharacterController::center_);
    f.field("radius", &CharacterController::radius_);
    f.field("height", &CharacterController::height_);
    f.field("skinWidth", &CharacterController::skin_width_);
    f.field("stepOffset", &CharacterController::step_offset_);
    f.field("slopeLimit", &CharacterController::slope_limit_);
    f.field("minMoveDistance", &CharacterController::min_move_distance_);
    f.state("isGrounded", &CharacterController::grounded_);
    f.state("velocity", &CharacterController::velocity_);
  }

  // Moves by displacement (world units, this frame); does nothing while disabled.
  CollisionFlags move(Vec3 displacement);
  // The last move touched walkable ground below, or ground lies within the skin below.
  bool grounded() const { return grounded_; }
  // The last move's actual displacement over its frame time.
  Vec3 velocity() const { return velocity_; }
  CollisionFlags collision_flags() const { return flags_; }

  Vec3 center() const { return center_; }
  void set_center(Vec3 c);
  float radius() const { return radius_; }
  void set_radius(float r);
  float height() const { return height_; }
  void set_height(float h);
  float skin_width() const { return skin_width_; }
  void set_skin_width(float s) { skin_width_ = s; }
  float step_offset() const { return step_offset_; }
  void set_step_offset(float s) { step_offset_ = s; }
  float slope_limit() const { return slope_limit_; }
  void set_slope_limit(float degrees) { slope_limit_ = degrees; }
  float min_move_distance() const { return min_move_distance_; }
  void set_min_move_distance(float d) { min_move_distance_ = d; }
  std::string validate() const override;
  // Switched on again (after a climb or a ladder moved its object), it starts afresh: the rise
  // and the short moves of before it was off say nothing about where its object is now.
  void on_enable() override;

 private:
  friend class PhysicsService;
  friend class CharacterMotion;
  Vec3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2;
  float skin_width_ = 0.08f;
  float step_offset_ = 0.3f;
  float slope_limit_ = 45;
  float min_move_distance_ = 0.001f;
  bool grounded_ = false;
  bool rising_ = false;  // the last move with a vertical part went up
  Vec3 carried_{0, 0, 0};  // moves too short to make so far, made with the next
  Vec3 velocity_{0, 0, 0};
  CollisionFlags flags_ = CollisionFlags::none;
};

// A body the simulation moves: dynamic (mass, gravity) or kinematic (moved by its transform).
// It carries the non-trigger colliders on its object and its descendants; a dynamic body writes
// its pose back to its transform after every physics step.
class Rigidbody final : public Component {
 public:
  static void declare(Fields<Rigidbody>& f) {
    f.field("mass", &Rigidbody::mass_);
    f.field("drag", &Rigidbody::drag_);
    f.field("angularDrag", &Rigidbody::angular_drag_);
    f.field("useGravity", &Rigidbody::use_gravity_);
    f.field("isKinematic", &Rigidbody::is_kinematic_);
  }
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void set_mass(float mass);
  bool use_gravity() const { return use_gravity_; }
  void set_use_gravity(bool on);
  bool is_kinematic() const { return is_kinematic_; }
  void set_kinematic(bool kinematic);

  Vec3 velocity() const;
  // An instant change of velocity, whatever the mass.
  void set_velocity(Vec3 v);
  void add_velocity_change(Vec3 dv) { set_velocity(velocity() + dv); }
  // Radians per second about each world axis.
  Vec3 angular_velocity() const;
  void set_angular_velocity(Vec3 w);
  // A force (newtons) applied during the next physics step.
  void add_force(Vec3 force);
  void add_impulse(Vec3 impulse);
  bool sleeping() const;
  void wake_up();
  std::string validate() const override;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend class PhysicsService;
  void refresh();
  float mass_ = 1;
  float drag_ = 0;
  float angular_drag_ = 0.05f;
  bool use_gravity_ = true;
  bool is_kinematic_ = false;
  Vec3 velocity_{0, 0, 0};  // kept while not in the world
  Vec3 angular_velocity_{0, 0, 0};
  PhysicsBody* body_ = nullptr;
};

// One hit of a ray or sphere cast.
struct RaycastHit {
  Vec3 point{0, 0, 0};   // on the collider's surface
  Vec3 normal{0, 0, 0};  // surface normal at point, facing the cast
  float distance = 0;    // along the cast from its origin (0 for a sphere that starts inside)
  Collider* collider = nullptr;

  GameObject* object() const { return collider ? &collider->object() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
  Rigidbody* rigidbody() const { return collider ? collider->attached_rigidbody() : nullptr; }
};

struct ContactPoint {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};  // from the other collider towards this one
  float separation = 0;  // negative while penetrating
};

// A collision that began, as one of the two objects sees it.
struct Collision {
  static constexpr int kMaxContacts = 4;
  Collider* collider = nullptr;       // the other object's collider
  Collider* this_collider = nullptr;  // this object's collider
  Vec3 relative_velocity{0, 0, 0};    // the other's velocity minus this one's, at impact
  int contact_count = 0;
  ContactPoint contacts[kMaxContacts];

  GameObject* object() const { return collider ? &collider->object() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
  Rigidbody* rigidbody() const { return collider ? collider->attached_rigidbody() : nullptr; }
};

// The queries of the collision world. Every query takes a layer mask (the overloads without one
// use the default ray-cast mask: every layer but "Ignore Raycast"), reports trigger colliders too
// (callers test is_trigger) and never sees disabled colliders or inactive objects. Results that
// fill a vector clear it first and allocate nothing once it has enough capacity.
class Physics {
 public:
  virtual ~Physics() = default;

  // Nearest hit along a ray. A ray that starts inside a convex collider does not hit it.
  virtual bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float max_distance,
                       LayerMask mask) = 0;
  bool raycast(Vec3 origin, Vec3 direction, float max_distance = kInfiniteDistance) {
    return raycast(origin, direction, nullptr, max_distance, default_raycast_mask());
  }
  bool raycast(Vec3 origin, Vec3 direction, float max_distance, LayerMask mask) {
    return raycast(origin, direction, nullptr, max_distance, mask);
  }
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
               float max_distance = kInfiniteDistance) {
    return raycast(origin, direction, &hit, max_distance, default_raycast_mask());
  }
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float max_distance, LayerMask mask) {
    return raycast(origin, direction, &hit, max_distance, mask);
  }

  // Every collider along a ray (one hit each), nearest first. Returns the count.
  virtual int raycast_all(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                          float max_distance, LayerMask mask) = 0;
  int raycast_all(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits,
                  float max_distance = kInfiniteDistance) {
    return raycast_all(origin, direction, hits, max_distance, default_raycast_mask());
  }

  // Nearest hit of a sphere swept along a ray. A collider the sphere already overlaps (or
  // touches) at its start is not reported.
  virtual bool sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit,
                           float max_distance, LayerMask mask) = 0;
  bool sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                   float max_distance = kInfiniteDistance) {
    return sphere_cast(origin, radius, direction, &hit, max_distance, default_raycast_mask());
  }
  bool sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float max_distance,
                   LayerMask mask) {
    return sphere_cast(origin, radius, direction, &hit, max_distance, mask);
  }

  // Every collider the swept sphere meets, nearest first; those it overlaps at its start are
  // reported at distance 0.
  virtual int sphere_cast_all(Vec3 origin, float radius, Vec3 direction,
                              std::vector<RaycastHit>& hits, float max_distance,
                              LayerMask mask) = 0;
  int sphere_cast_all(Vec3 origin, float radius, Vec3 direction, std::vector<RaycastHit>& hits,
                      float max_distance = kInfiniteDistance) {
    return sphere_cast_all(origin, radius, direction, hits, max_distance, default_raycast_mask());
  }

  // The nearest hit on the segment from start to end.
  virtual bool linecast(Vec3 start, Vec3 end, RaycastHit* hit, LayerMask mask) = 0;
  bool linecast(Vec3 start, Vec3 end) {
    return linecast(start, end, nullptr, default_raycast_mask());
  }
  bool linecast(Vec3 start, Vec3 end, LayerMask mask) {
    return linecast(start, end, nullptr, mask);
  }
  bool linecast(Vec3 start, Vec3 end, RaycastHit& hit) {
    return linecast(start, end, &hit, default_raycast_mask());
  }
  bool linecast(Vec3 start, Vec3 end, RaycastHit& hit, LayerMask mask) {
    return linecast(start, end, &hit, mask);
  }

  // The colliders that overlap or touch a sphere (each once, in no particular order).
  virtual int overlap_sphere(Vec3 center, float radius, std::vector<Collider*>& colliders,
                             LayerMask mask) = 0;
  int overlap_sphere(Vec3 center, float radius, std::vector<Collider*>& colliders) {
    return overlap_sphere(center, radius, colliders, default_raycast_mask());
  }
  // The colliders that overlap or touch a capsule with cap centres point0 and point1.
  virtual int overlap_capsule(Vec3 point0, Vec3 point1, float radius,
                              std::vector<Collider*>& colliders, LayerMask mask) = 0;
  // Whether anything overlaps or touches the sphere.
  virtual bool check_sphere(Vec3 center, float radius, LayerMask mask) = 0;
  bool check_sphere(Vec3 center, float radius) {
    return check_sphere(center, radius, default_raycast_mask());
  }

  // Layer pairs that pass through each other (contacts, the mover, triggers). Takes effect at
  // once. Symmetric; every pair collides at first.
  virtual void ignore_layer_collision(int layer_a, int layer_b, bool ignore = true) = 0;
  virtual bool get_ignore_layer_collision(int layer_a, int layer_b) const = 0;

  virtual Vec3 gravity() const = 0;
  virtual void set_gravity(Vec3 g) = 0;

  virtual LayerMask default_raycast_mask() const = 0;
};

}  // namespace fr

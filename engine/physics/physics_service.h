// The physics service: Bullet's collision and dynamics world behind fr::Physics. It mirrors the
// colliders and bodies of the scene, steps the simulation once per physics step and delivers
// trigger and collision notifications to the behaviours of both objects.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/convex_memo.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/query_broadphase.h"
#include "engine/physics/resting_pairs.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace fr {

class PhysicsService final : public Service, public Physics {
 public:
  explicit PhysicsService(World& world);
  ~PhysicsService() override;
  PhysicsService(const PhysicsService&) = delete;
  PhysicsService& operator=(const PhysicsService&) = delete;

  // The service of a component's world, or null when physics is not installed there.
  static PhysicsService* of(const Component& c);

  // Service.
  void physics_step(World& world, float dt) override;
  void object_destroyed(GameObject& object) override;
  void scene_unloaded(World& world) override;

  // Physics.
  using Physics::check_sphere;
  using Physics::linecast;
  using Physics::overlap_sphere;
  using Physics::raycast;
  using Physics::raycast_all;
  using Physics::sphere_cast;
  using Physics::sphere_cast_all;
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float max_distance,
               LayerMask mask) override;
  int raycast_all(Vec3 origin, Vec3 direction, std::vector<RaycastHit>& hits, float max_distance,
                  LayerMask mask) override;
  bool sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float max_distance,
                   LayerMask mask) override;
  int sphere_cast_all(Vec3 origin, float radius, Vec3 direction, std::vector<RaycastHit>& hits,
                      float max_distance, LayerMask mask) override;
  bool linecast(Vec3 start, Vec3 end, RaycastHit* hit, LayerMask mask) override;
  int overlap_sphere(Vec3 center, float radius, std::vector<Collider*>& colliders,
                     LayerMask mask) override;
  int overlap_capsule(Vec3 point0, Vec3 point1, float radius, std::vector<Collider*>& colliders,
                      LayerMask mask) override;
  bool check_sphere(Vec3 center, float radius, LayerMask mask) override;
  void ignore_layer_collision(int layer_a, int layer_b, bool ignore) override;
  bool get_ignore_layer_collision(int layer_a, int layer_b) const override;
  Vec3 gravity() const override;
  void set_gravity(Vec3 g) override;
  LayerMask default_raycast_mask() const override;

  // Components entering and leaving the world.
  void attach(Collider& c);
  void detach(Collider& c);
  void reattach(Collider& c);  // after a change of shape, trigger flag or body
  void attach(Rigidbody& rb);
  void detach(Rigidbody& rb);
  void body_changed(Rigidbody& rb);  // mass, gravity or kinematic flag changed

  // The mover's collide-and-slide (see character_motion.h).
  CollisionFlags move_character(CharacterController& mover, Vec3 displacement);

  // The collision world's ray test, convex sweep and contact test, answered as Bullet answers
  // them (see convex_memo.h).
  void ray_test(const btVector3& from, const btVector3& to,
                btCollisionWorld::RayResultCallback& callback) {
    memo_.ray_test(*dynamics_, from, to, callback);
  }
  void sweep_test(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                  btCollisionWorld::ConvexResultCallback& callback) {
    memo_.sweep_test(*dynamics_, shape, from, to, callback, 0);
  }
  void contact_test(btCollisionObject& query, btCollisionWorld::ContactResultCallback& callback) {
    memo_.contact_test(*dynamics_, query, callback);
  }
  ConvexMemo& memo() { return memo_; }
  RestingPairs& resting_pairs() { return resting_pairs_; }
  QueryBroadphase& broadphase() { return *broadphase_; }

  // Mirrors every transform moved since the last call into the collision world.
  void sync();
  // Places the mover's capsule (centre in world space) and its object.
  void place_mover(CharacterController& mover, Vec3 capsule_center);
  Vec3 mover_center(const CharacterController& mover) const;

  bool layers_collide(int a, int b) const { return (rows_[a & 31] >> (b & 31)) & 1u; }
  btDiscreteDynamicsWorld& bullet_world() { return *dynamics_; }
  World& world() { return world_; }
  static uint32_t record_id(const Collider& c);
  // The collider a hit on a Bullet object means (child is the compound child index, or -1).
  Collider* hit_collider(const btCollisionObject* o, int child) const;

 private:
  struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  };
  // A touching pair of collider records during one step, keyed by their ids.
  struct Pair {
    uint64_t key = 0;
    PhysicsBody* a = nullptr;
    PhysicsBody* b = nullptr;
    bool trigger = false;
    const btPersistentManifold* manifold = nullptr;
    bool a_is_body0 = true;
  };
  enum class EventKind : uint8_t { trigger_enter, trigger_stay, trigger_exit, collision_enter };
  struct Event {
    EventKind kind;
    Ref<Collider> a, b;
    Collision for_a, for_b;
  };

  // Whether the ray from `from` to `to` hits anything in the mask (raycast without a hit).
  bool blocked(Vec3 from, Vec3 to, uint32_t mask);
  PhysicsBody& new_record(GameObject& owner);
  void free_record(PhysicsBody& r);
  void add_to_world(PhysicsBody& r);
  void remove_from_world(PhysicsBody& r);
  void readd(PhysicsBody& r);
  void make_standalone(PhysicsBody& r, PhysicsBody* carrier);
  void rebuild_compound(PhysicsBody& body);
  void adopt_colliders(Rigidbody& rb);
  void release_riders(PhysicsBody& body);
  void configure_rigid(PhysicsBody& body);
  btTransform collider_world_transform(const PhysicsBody& r) const;
  btTransform child_relative_transform(const PhysicsBody& r) const;
  void sync_object(GameObject& o);
  void sync_collider(PhysicsBody& r);
  void sync_body(PhysicsBody& r);
  void refresh_layers();
  void purge_pairs(const PhysicsBody& r);
  static bool wants_pair(const PhysicsBody& a, const PhysicsBody& b);

  void collect_pairs();
  void make_events();
  void deliver_events();
  void fill_collision(const Pair& p, Collision& for_a, Collision& for_b) const;
  void send(EventKind kind, Collider& to, Collider& other, const Collision* collision);
  void send_to_object(GameObject& o, EventKind kind, Collider& other, const Collision* c);

  World& world_;
  PairFilter filter_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  RestingPairs resting_pairs_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<QueryBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
  ConvexMemo memo_;
  // The colliders that last ended a ray asking only whether anything is in the way, tried first
  // by the next such ray, the latest first (a guard's sight lines end on the same walls frame
  // after frame); all forgotten when any collider leaves the broadphase.
  std::array<btCollisionObject*, 16> blockers_{};
  uint64_t blockers_version_ = 0;
  uint32_t rows_[32];  // bit b of row a: layers a and b collide
  std::vector<std::unique_ptr<PhysicsBody>> bodies_;
  uint32_t next_id_ = 1;
  std::vector<Ref<GameObject>> moved_;
  std::vector<Pair> pairs_;    // touching at the last step, sorted by key
  std::vector<Pair> current_;  // being collected
  std::vector<Event> events_;
  bool delivering_ = false;
};

}  // namespace fr

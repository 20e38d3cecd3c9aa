// The character mover's collide-and-slide on the collision world's sweeps. One move: push the
// capsule out of anything closer than its skin, then an up pass (a jump, plus the step offset when
// it may step), a side pass that slides along walls, and a down pass that lands on walkable ground
// or slides down steep faces, and a last push out to the skin. A step that lands on a face steeper
// than the slope limit is undone. A step comes down onto the edge it crosses as soon as the edge
// lies within the skin; an edge holds the round bottom at rest only close under the axis, so the
// capsule ends on the face above or the ground below. Moves shorter than the minimum are carried
// over into the next. A dynamic body the side pass runs into is pushed ahead: its velocity along
// the push is brought up to the mover's pace there, by at most what a runner's push gives its mass
// in a frame, so a crate slides ahead and goes over an edge while a heavy body barely moves.
#pragma once

#include <btBulletCollisionCommon.h>

#include "engine/physics/physics_body.h"

namespace fr {

class PhysicsService;

class CharacterMotion {
 public:
  CharacterMotion(PhysicsService& service, CharacterController& mover, PhysicsBody& body);
  CollisionFlags move(Vec3 displacement);

 private:
  struct Hit {
    bool hit = false;
    float fraction = 1;
    Vec3 normal{0, 0, 0};
    Vec3 point{0, 0, 0};  // on the obstacle
    float moved = 0;      // how far advance() went
    Vec3 at{0, 0, 0};     // the capsule's centre at the hit
    const btCollisionObject* object = nullptr;
  };
  static constexpr int kMaxPushes = 4;
  struct Push {
    Rigidbody* body = nullptr;
    Vec3 direction{0, 0, 0};  // flat, away from the mover
  };
  struct Pass {
    Vec3 end{0, 0, 0};
    CollisionFlags flags = CollisionFlags::none;
    bool ground = false;   // touched walkable ground below
    bool blocked = false;  // the side pass met a wall
    bool valid = true;
    float land_y = -1e30f;  // height of the ground the down pass landed on
    float steep_at = -1;    // how far the down pass went before it met a face too steep, if it did
    Push pushes[kMaxPushes];  // the dynamic bodies the side pass ran into
    int push_count = 0;
  };

  Hit sweep(Vec3 from, Vec3 to, const btConvexShape& shape) const;
  Vec3 recover(Vec3 p, Pass* out) const;
  bool walkable(Vec3 normal) const;
  // step: the flat direction of a step that may cross an edge ahead; zero when not stepping.
  bool stands_on(const Hit& h, Vec3 step) const;
  Vec3 face_at(const Hit& h) const;  // the normal of the face at a hit (zero if none is found)
  Hit advance(Vec3& p, Vec3 dir, float length, bool within_skin) const;
  Pass pass(Vec3 p, Vec3 side, float vertical, float lift, bool horizontal_only) const;
  Vec3 slide(Vec3 p, Vec3 motion, bool horizontal_only, Pass& out) const;
  Vec3 fall(Vec3 p, float distance, Pass& out, Vec3 step) const;
  Hit below(Vec3 p) const;
  bool ground_below(Vec3 p) const;
  void settle(Pass& result) const;
  void note_push(const Hit& h, Pass& out) const;
  void push_bodies(const Pass& result, Vec3 displacement) const;

  PhysicsService& service_;
  CharacterController& mover_;
  PhysicsBody& body_;
  const btConvexShape& shape_;
  float skin_;
  // The capsule grown by the skin (Bullet's contact query takes its shape as non-const).
  mutable btCapsuleShape grown_;
  float bottom_;        // from the capsule's centre down to its lowest point
  float min_ground_y_;  // the up component of the steepest walkable normal
  float edge_hold_;     // how far off the axis an edge may hold the capsule's round bottom
};

}  // namespace fr

/*
 * Checks the ray, line, sphere cast and overlap queries of a physics world against small scenes
 * whose distances can be worked out by hand. Each test builds its own world, so nothing carries
 * over from one test to the next. Objects are mostly placed and then queried with no frame stepped
 * in between, so the tests also rely on queries seeing positions, layers and enabled flags as they
 * stand at the call. Queries return a bool or a count and write details into a hit or vector owned
 * by the caller, so that result is checked before the details are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/physics/physics_fixture.h"

namespace fr {
namespace {

using test::PhysicsWorld;

// Slack for distances, points and normals, in world units. Checks that need exact equality or a
// tighter bound don't use it.
constexpr float kTol = 1e-3f;

// Three unit boxes along +z at 3, 6 and 9.
struct ThreeBoxes : PhysicsWorld {
  // A unit box reaches 0.5 either side of its centre, so the faces towards the origin lie at z =
  // 2.5, 5.5 and 8.5 and the far ones at 3.5, 6.5 and 9.5. The boxes sit on layers 0, 8 and 9, so
  // a mask can pick out any one of them.
  ThreeBoxes() {
    box("Near", Vec3(0, 0, 3), Vec3(1), 0);
    box("Middle", Vec3(0, 0, 6), Vec3(1), 8);
    box("Far", Vec3(0, 0, 9), Vec3(1), 9);
  }
};

// One ray and its expected answer. The distance and normal are compared only when a hit is
// expected, so the rows for misses just fill them with zeros.
struct RayCase {
  const char* label;
  // The direction need not have unit length: one row passes a length of 2 and still expects its
  // distance in world units.
  Vec3 origin, direction;
  float max_distance;
  const char* expected;  // nullptr: no hit
  float distance;
  Vec3 normal;
};

TEST(PhysicsQueries, RayCastReportsTheNearestOfThreeBoxes) {
  // A ray that starts inside a box doesn't report that box: from z = 3, the centre of Near, the
  // first hit is the face of Middle at 5.5, which is 2.5 away. The short ray stops at 2.4, just
  // before the face at 2.5.
  const RayCase cases[] = {
      {"forward from the origin",
       {0, 0, 0},
       {0, 0, 1},
       kInfiniteDistance,
       "Near",
       2.5f,
       {0, 0, -1}},
      {"backward from beyond", {0, 0, 12}, {0, 0, -2}, kInfiniteDistance, "Far", 2.5f, {0, 0, 1}},
      {"starting between two", {0, 0, 4.5f}, {0, 0, 1}, kInfiniteDistance, "Middle", 1, {0, 0, -1}},
      {"too short to reach", {0, 0, 0}, {0, 0, 1}, 2.4f, nullptr, 0, {}},
      {"off to the side", {2, 0, 0}, {0, 0, 1}, kInfiniteDistance, nullptr, 0, {}},
      {"starting inside one", {0, 0, 3}, {0, 0, 1}, kInfiniteDistance, "Middle", 2.5f, {0, 0, -1}},
  };
  ThreeBoxes w;
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.label);
    RaycastHit hit;
    // All layers are asked for explicitly, because the mask used when none is given leaves a layer
    // out.
    bool found = w.physics().raycast(c.origin, c.direction, hit, c.max_distance, LayerMask{~0u});
    // A wrong answer ends the test here, so the hit is never read after an unexpected miss.
    ASSERT_EQ(found, c.expected != nullptr);
    if (!found) continue;
    EXPECT_EQ(hit.object()->name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, kTol);
    EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0, kTol);
    // The direction is normalised before scaling because the distance is in world units, not
    // multiples of the direction. For the backward ray, 12 - 2.5 gives the point z = 9.5.
    EXPECT_NEAR(glm::distance(hit.point, c.origin + normalized(c.direction) * c.distance), 0, kTol);
  }
}

TEST(PhysicsQueries, RayCastAllListsEveryBoxNearestFirst) {
  ThreeBoxes w;
  std::vector<RaycastHit> hits;
  // Seen from z = 12 the boxes show their far faces, at 9.5, 6.5 and 3.5, hence the distances 2.5,
  // 5.5 and 8.5 below. The count is asserted so that indexing the vector can't run past its end.
  ASSERT_EQ(w.physics().raycast_all(Vec3(0, 0, 12), Vec3(0, 0, -1), hits, 100, LayerMask{~0u}), 3);
  EXPECT_EQ(hits[0].object()->name(), "Far");
  EXPECT_EQ(hits[1].object()->name(), "Middle");
  EXPECT_EQ(hits[2].object()->name(), "Near");
  EXPECT_NEAR(hits[0].distance, 2.5f, kTol);
  EXPECT_NEAR(hits[1].distance, 5.5f, kTol);
  EXPECT_NEAR(hits[2].distance, 8.5f, kTol);
  // The vector is cleared on every call.
  EXPECT_EQ(w.physics().raycast_all(Vec3(5, 0, 0), Vec3(0, 0, 1), hits, 100, LayerMask{~0u}), 0);
  EXPECT_TRUE(hits.empty());
}

TEST(PhysicsQueries, RaysOntoOneFaceMeasureExactlyTheSameDistance) {
  // Two rays either side of a turned box's centre line, as a probe's side rays are.
  PhysicsWorld w;
  // Centred at y = 1 and 2 high, the block has its top at y = 2, and a turn about y keeps that
  // face level. Rays from y = 7.2 therefore travel 5.2.
  GameObject& b = w.box("Block", Vec3(0.3f, 1, 2.7f), Vec3(6, 2, 3));
  b.transform().set_euler_angles(Vec3(0, 30, 0));
  // Offsets run along the block's own turned axis. The largest, 1.3, is well within its half width
  // of 3, so both rays land on the top face.
  Vec3 right = b.transform().right();
  for (float offset : {0.25f, 0.5f, 1.3f}) {
    RaycastHit left, right_hit;
    Vec3 top(0.3f, 7.2f, 2.7f);
    ASSERT_TRUE(w.physics().raycast(top - right * offset, Vec3(0, -1, 0), left, 10));
    ASSERT_TRUE(w.physics().raycast(top + right * offset, Vec3(0, -1, 0), right_hit, 10));
    // Compared for exact equality, with no tolerance: rounding that varied with the sideways
    // offset would make the two sides differ and fail here.
    EXPECT_EQ(left.distance, right_hit.distance) << offset;
    EXPECT_NEAR(left.distance, 5.2f, 1e-5f);
    EXPECT_NEAR(left.normal.y, 1, 1e-6f);
  }
}

TEST(PhysicsQueries, AMaskLeavesItsMissingLayersOut) {
  struct Case {
    const char* label;
    uint32_t mask;
    const char* first;  // nullptr: nothing hit
    int count;
  };
  // Bit n of the mask stands for layer n. Clearing bit 0 drops Near and leaves Middle first of
  // two, while bits 0 and 9 together keep Near and Far and skip Middle.
  const Case cases[] = {
      {"all layers", ~0u, "Near", 3},      {"without layer 0", ~1u, "Middle", 2},
      {"only layer 9", 1u << 9, "Far", 1}, {"layers 0 and 9", 1u | (1u << 9), "Near", 2},
      {"nothing", 0, nullptr, 0},
  };
  ThreeBoxes w;
  std::vector<RaycastHit> hits;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RaycastHit hit;
    bool found = w.physics().raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, LayerMask{c.mask});
    ASSERT_EQ(found, c.first != nullptr);
    if (found) {
      EXPECT_EQ(hit.object()->name(), c.first);
    }
    EXPECT_EQ(w.physics().raycast_all(Vec3(0), Vec3(0, 0, 1), hits, 100, LayerMask{c.mask}),
              c.count);
    // The same mask must give the swept sphere the same count as the ray. The sphere starts clear
    // of Near, so no box is counted for an overlap at the start.
    EXPECT_EQ(
        w.physics().sphere_cast_all(Vec3(0), 0.2f, Vec3(0, 0, 1), hits, 100, LayerMask{c.mask}),
        c.count);
  }
}

TEST(PhysicsQueries, QueriesReportTriggersAndTheCallerTellsThemApart) {
  PhysicsWorld w;
  // The trigger stands in front of the solid wall, so a query that skipped triggers would report
  // Wall instead.
  w.trigger_box("Volume", Vec3(0, 0, 3));
  w.box("Wall", Vec3(0, 0, 6));
  RaycastHit hit;
  ASSERT_TRUE(w.physics().raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.object()->name(), "Volume");
  EXPECT_TRUE(hit.collider->is_trigger());
  ASSERT_TRUE(w.physics().sphere_cast(Vec3(0), 0.25f, Vec3(0, 0, 1), hit));
  EXPECT_TRUE(hit.collider->is_trigger());
  std::vector<Collider*> found;
  EXPECT_EQ(w.physics().overlap_sphere(Vec3(0, 0, 3), 0.1f, found), 1);
  EXPECT_TRUE(found[0]->is_trigger());
}

TEST(PhysicsQueries, SphereCastIgnoresWhatItStartsInWhileSphereCastAllReportsItAtZero) {
  PhysicsWorld w;
  // This box spans -1 to 1 on each axis. The sphere starts at z = 0.5 with radius 0.25, so it lies
  // wholly inside.
  w.box("Around", Vec3(0, 0, 0), Vec3(2));
  w.box("Ahead", Vec3(0, 0, 5), Vec3(1));
  RaycastHit hit;
  ASSERT_TRUE(w.physics().sphere_cast(Vec3(0, 0, 0.5f), 0.25f, Vec3(0, 0, 1), hit, 10));
  EXPECT_EQ(hit.object()->name(), "Ahead");
  // The distance is how far the sphere's centre travels before contact: the face at 4.5, less the
  // start at 0.5, less the radius, gives 3.75. The hit point is on the face itself, not at the
  // centre of the sphere.
  EXPECT_NEAR(hit.distance, 4.5f - 0.5f - 0.25f, kTol);
  EXPECT_NEAR(hit.point.z, 4.5f, kTol);
  EXPECT_NEAR(hit.normal.z, -1, kTol);

  std::vector<RaycastHit> hits;
  ASSERT_EQ(w.physics().sphere_cast_all(Vec3(0, 0, 0.5f), 0.25f, Vec3(0, 0, 1), hits, 10), 2);
  EXPECT_EQ(hits[0].object()->name(), "Around");
  EXPECT_EQ(hits[0].distance, 0);
  EXPECT_EQ(hits[1].object()->name(), "Ahead");
  EXPECT_NEAR(hits[1].distance, 3.75f, kTol);

  // Moving out of the box it starts in does not change that.
  ASSERT_EQ(w.physics().sphere_cast_all(Vec3(0, 0, 0.5f), 0.25f, Vec3(0, 0, -1), hits, 10), 1);
  EXPECT_EQ(hits[0].object()->name(), "Around");
  EXPECT_FALSE(w.physics().sphere_cast(Vec3(0, 0, 0.5f), 0.25f, Vec3(0, 0, -1), hit, 10));
}

TEST(PhysicsQueries, LineCastFindsTheNearFaceFromEitherEnd) {
  PhysicsWorld w;
  // The wall is 2 deep and centred at z = 5, so its faces are at 4 and 6. The two misses below end
  // 0.1 short of them.
  w.box("Wall", Vec3(0, 0, 5), Vec3(4, 4, 2));
  struct Case {
    Vec3 from, to;
    bool hit;
    float z;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 10}, true, 4},
      {{0, 0, 10}, {0, 0, 0}, true, 6},
      {{0, 0, 0}, {0, 0, 3.9f}, false, 0},
      {{0, 0, 10}, {0, 0, 6.1f}, false, 0},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    ASSERT_EQ(w.physics().linecast(c.from, c.to, hit), c.hit) << c.from.z << " -> " << c.to.z;
    if (!c.hit) continue;
    EXPECT_NEAR(hit.point.z, c.z, kTol);
    EXPECT_NEAR(hit.distance, std::abs(c.z - c.from.z), kTol);
    // The normal points back towards the start of the line, so its sign flips with the direction
    // of travel.
    EXPECT_NEAR(hit.normal.z, c.from.z < c.to.z ? -1 : 1, kTol);
  }
}

TEST(PhysicsQueries, OverlapSphereCountsTouchingAtTheExactBoundary) {
  PhysicsWorld w;
  w.box("Box", Vec3(0), Vec3(2));  // faces at +-1
  w.world.create_object("Ball").transform().set_position(Vec3(0, 5, 0));
  w.world.find("Ball")->add_component<SphereCollider>().set_radius(0.5f);
  struct Case {
    Vec3 center;
    float radius;
    int count;
  };
  // A gap equal to the radius counts as touching. In the row that finds both, the sphere reaches
  // from y = 1 to 5, so it just touches the box's top face and overlaps the ball, whose lowest
  // point is 4.5. For the edge at (1, 1), the distance is 0.35 times the square root of 2, about
  // 0.495, against a radius of 0.5.
  const Case cases[] = {
      {{0, 0, 1.5f}, 0.5f, 1},       // touches the face exactly
      {{0, 0, 1.51f}, 0.5f, 0},      // a centimetre clear
      {{0, 0, 1.49f}, 0.5f, 1},      // a centimetre in
      {{0, 3.5f, 0}, 1, 1},          // touches the ball from below
      {{0, 3, 0}, 2, 2},             // both
      {{0, 3, 0}, 0.9f, 0},          // between them
      {{1.35f, 1.35f, 0}, 0.5f, 1},  // the edge: distance 0.495
      {{1.36f, 1.36f, 0}, 0.5f, 0},  // the edge: distance 0.509
  };
  std::vector<Collider*> found;
  for (const Case& c : cases) {
    EXPECT_EQ(w.physics().overlap_sphere(c.center, c.radius, found), c.count)
        << c.center.x << " " << c.center.y << " " << c.center.z << " r " << c.radius;
    EXPECT_EQ(w.physics().check_sphere(c.center, c.radius), c.count > 0);
  }
}

TEST(PhysicsQueries, TheDefaultMaskSkipsTheIgnoreRaycastLayer) {
  PhysicsWorld w;
  int ignore = w.world.layers().ignore_raycast;
  w.box("Hidden", Vec3(0, 0, 3), Vec3(1), ignore);
  w.box("Seen", Vec3(0, 0, 6));
  RaycastHit hit;
  ASSERT_TRUE(w.physics().raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.object()->name(), "Seen");
  ASSERT_TRUE(w.physics().raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, LayerMask{~0u}));
  EXPECT_EQ(hit.object()->name(), "Hidden");
  EXPECT_FALSE(w.physics().default_raycast_mask().contains(ignore));
  std::vector<Collider*> found;
  // The overlap query falls back on the same kind of default mask: the sphere is inside Hidden,
  // yet nothing is found.
  EXPECT_EQ(w.physics().overlap_sphere(Vec3(0, 0, 3), 0.2f, found), 0);
}

TEST(PhysicsQueries, OnlyEnabledCollidersOfActiveObjectsAreHit) {
  PhysicsWorld w;
  GameObject& near = w.box("Near", Vec3(0, 0, 3));
  w.box("Far", Vec3(0, 0, 6));
  // Gives the name of the nearest hit along +z, or "none" for a miss. It casts a new ray each
  // time, so every change below has to show up without a step.
  auto first = [&] {
    RaycastHit hit;
    return w.physics().raycast(Vec3(0), Vec3(0, 0, 1), hit) ? hit.object()->name()
                                                            : std::string("none");
  };
  EXPECT_EQ(first(), "Near");
  near.get_component<BoxCollider>()->set_enabled(false);
  EXPECT_EQ(first(), "Far");
  near.get_component<BoxCollider>()->set_enabled(true);
  EXPECT_EQ(first(), "Near");
  near.set_active(false);
  EXPECT_EQ(first(), "Far");
  near.set_active(true);
  EXPECT_EQ(first(), "Near");
  // The box must vanish from queries as soon as it is destroyed, before any frame runs, and stay
  // gone after one. The reference must not be used from here on.
  w.world.destroy(near);
  EXPECT_EQ(first(), "Far");
  w.step();
  EXPECT_EQ(first(), "Far");
}

// A ray that only asks whether something is in the way stops at the first collider that blocks
// it, and tries first the colliders that blocked such rays before: it must answer as the closest
// ray does, whatever became of those colliders since.
TEST(PhysicsQueries, ARayAskingOnlyWhetherItIsBlockedAnswersAsTheClosestRay) {
  PhysicsWorld w;
  GameObject& wall = w.box("Wall", Vec3(0, 0, 20), Vec3(4, 4, 1));
  w.box("Post", Vec3(3, 0, 10), Vec3(0.5f, 4, 0.5f), 9);
  w.box("High", Vec3(0, 6, 10), Vec3(2, 1, 2));
  w.box("Far", Vec3(30, 0, 60), Vec3(1));
  struct Ray {
    Vec3 origin, to;
    uint32_t mask;
  };
  const Ray rays[] = {
      {{0, 0, 0}, {0, 0, 30}, ~0u},   // through the wall
      {{3, 0, 0}, {3, 0, 30}, ~0u},   // through the post, beside the wall
      {{3, 0, 0}, {3, 0, 30}, 1u},    // the post's layer left out: nothing in the way
      {{1, 0, 0}, {1, 0, 30}, 1u},    // the wall, on the layer kept
      {{0, 6, 0}, {0, 6, 30}, ~0u},   // over the wall, through the high box
      {{6, 0, 0}, {6, 0, 30}, ~0u},   // beside everything
      {{0, 0, 0}, {30, 0, 60}, ~0u},  // a long diagonal onto the far box
      {{0, 0, 0}, {0, 0, 18}, ~0u},   // short of the wall
      {{0, 0, 30}, {0, 0, 0}, ~0u},   // back through the wall
  };
  // Worked out by hand, in the order of the rays above, so a row added or moved there needs the
  // same change here.
  const std::vector<bool> blocked_first = {true, true, false, true, true, false, true, false, true};
  // Puts every ray through both forms of the query and expects the same answer, then returns the
  // answers of the closest form.
  auto agree = [&](const char* when) {
    SCOPED_TRACE(when);
    std::vector<bool> blocked;
    for (size_t i = 0; i < std::size(rays); ++i) {
      const Ray& r = rays[i];
      // Left unnormalised. Its length is passed as the maximum distance, so the ray ends exactly
      // at its target.
      const Vec3 d = r.to - r.origin;
      RaycastHit hit;
      const bool closest = w.physics().raycast(r.origin, d, hit, glm::length(d), LayerMask{r.mask});
      EXPECT_EQ(w.physics().raycast(r.origin, d, glm::length(d), LayerMask{r.mask}), closest)
          << "ray " << i;
      blocked.push_back(closest);
    }
    return blocked;
  };
  // Only this round is checked against known answers. The later rounds check that the two forms
  // agree, which would not catch both being wrong in the same way.
  EXPECT_EQ(agree("first"), blocked_first);
  agree("again, with the blockers remembered");
  // At z = 50 the wall is beyond the rays that end at z = 30, so a blocker remembered from the
  // earlier rounds must not be taken as still in the way.
  wall.transform().set_position(Vec3(0, 0, 50));
  agree("the wall moved away");
  wall.set_layer(9);
  agree("the wall on the post's layer");
  wall.get_component<BoxCollider>()->set_enabled(false);
  agree("the wall's collider off");
  wall.get_component<BoxCollider>()->set_enabled(true);
  // The wall is back in place but still on layer 9, so the ray at x = 1 with mask 1, blocked in
  // the first round, now passes.
  wall.transform().set_position(Vec3(0, 0, 20));
  agree("the wall back");
  w.world.destroy(wall);
  w.step();
  agree("the wall destroyed");
}

TEST(PhysicsQueries, AColliderMovedByCodeIsSeenAtOnce) {
  PhysicsWorld w;
  GameObject& b = w.box("Box", Vec3(0, 0, 3));
  RaycastHit hit;
  b.transform().set_position(Vec3(0, 0, 8));
  ASSERT_TRUE(w.physics().raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 7.5f, kTol);
  b.transform().set_position(Vec3(5, 0, 8));
  EXPECT_FALSE(w.physics().raycast(Vec3(0), Vec3(0, 0, 1), hit));
  // Scale and a collider offset count too.
  b.transform().set_position(Vec3(0, 0, 8));
  // Scaling by 4 along z makes the box 4 deep around z = 8, which brings its near face to 6.
  b.transform().set_local_scale(Vec3(1, 1, 4));
  ASSERT_TRUE(w.physics().raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 6, kTol);
  // The collider's offset is scaled with the object: -0.25 times 4 moves the box by -1, and the
  // near face from 6 to 5.
  b.get_component<BoxCollider>()->set_center(Vec3(0, 0, -0.25f));
  ASSERT_TRUE(w.physics().raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_NEAR(hit.distance, 5, kTol);
  // A layer change counts for the next query's mask.
  b.set_layer(9);
  EXPECT_FALSE(w.physics().raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, LayerMask{1}));
}

TEST(PhysicsQueries, ShapesAreHitWhereTheyAre) {
  PhysicsWorld w;
  auto& ball = w.object("Ball", Vec3(0, 0, 5)).add_component<SphereCollider>();
  ball.set_radius(0.5f);
  auto& pill = w.object("Pill", Vec3(3, 0, 5)).add_component<CapsuleCollider>();
  pill.set_radius(0.25f);
  // The height includes the rounded ends, so the tips are at z = 4 and 6. If it left them out, the
  // ray would hit at 3.75 instead of 4.
  pill.set_height(2);
  pill.set_direction(2);  // along z: 1 m from its centre to each tip
  auto& ground = w.object("Ground", Vec3(0, -1, 0)).add_component<MeshCollider>();
  ground.set_primitive("plane");
  RaycastHit hit;
  ASSERT_TRUE(w.physics().raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, &ball);
  EXPECT_NEAR(hit.distance, 4.5f, kTol);
  ASSERT_TRUE(w.physics().raycast(Vec3(3, 0, 0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, &pill);
  EXPECT_NEAR(hit.distance, 4, kTol);
  // This ray comes down beside the ball and the pill, from y = 3 onto the plane at y = -1, hence
  // the distance of 4.
  ASSERT_TRUE(w.physics().raycast(Vec3(2, 3, 2), Vec3(0, -1, 0), hit));
  EXPECT_EQ(hit.collider, &ground);
  EXPECT_NEAR(hit.distance, 4, kTol);
  EXPECT_NEAR(hit.normal.y, 1, kTol);
  // The plane is two-sided: from below it faces down.
  ASSERT_TRUE(w.physics().raycast(Vec3(2, -3, 2), Vec3(0, 1, 0), hit));
  EXPECT_NEAR(hit.normal.y, -1, kTol);
}

TEST(PhysicsQueries, HitsOnABodyNameTheColliderThatWasHit) {
  PhysicsWorld w;
  Rigidbody& rb = w.body("Cart", Vec3(0, 0, 5));
  rb.set_kinematic(true);
  // The flag is a child with a collider but no body of its own. A hit on it must name its own
  // collider, yet give the parent's body as the rigidbody.
  GameObject& flag = w.world.create_object("Flag", &rb.transform());
  flag.transform().set_local_position(Vec3(0, 2, 0));
  auto& flag_box = flag.add_component<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(w.physics().raycast(Vec3(0, 2, 0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider, &flag_box);
  EXPECT_EQ(hit.rigidbody(), &rb);
  // At y = 0 the ray passes under the flag, whose box starts at y = 1.5, and meets the cart's own
  // box.
  ASSERT_TRUE(w.physics().raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.object()->name(), "Cart");
  std::vector<Collider*> found;
  ASSERT_EQ(w.physics().overlap_sphere(Vec3(0, 2, 5), 0.1f, found), 1);
  EXPECT_EQ(found[0], &flag_box);
  // Moving the body carries its child collider along.
  rb.transform().set_position(Vec3(0, 0, 9));
  ASSERT_TRUE(w.physics().raycast(Vec3(0, 2, 0), Vec3(0, 0, 1), hit));
  // The flag follows its parent to z = 9 with no step in between, so its near face is at 8.5.
  EXPECT_NEAR(hit.distance, 8.5f, kTol);
}

}  // namespace
}  // namespace fr

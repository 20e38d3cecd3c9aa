// The collision world's fast query paths (gathered broadphase regions, remembered convex casts)
// against Bullet's own walk of the whole tree and its own casts: every collider the callback
// hears of, in the same order, with the same fractions, normals and points to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/physics/physics_service.h"
#include "tests/engine/physics/physics_fixture.h"

namespace fr {
namespace {

using test::PhysicsWorld;

// A floor, a crate, a box turned about y, a ball, a post, a mesh cube, a mover and a far wall.
struct Yard : PhysicsWorld {
  Yard() {
    floor();
    box("Crate", Vec3(0, 0.5f, 3));
    box("Turned", Vec3(3, 0.5f, 0)).transform().set_euler_angles(Vec3(0, 30, 0));
    object("Ball", Vec3(-3, 0.5f, 0)).add_component<SphereCollider>().set_radius(0.5f);
    auto& post = object("Post", Vec3(0, 1, -3)).add_component<CapsuleCollider>();
    post.set_radius(0.3f);
    post.set_height(2);
    object("Mesh", Vec3(6, 0.5f, 6)).add_component<MeshCollider>().set_primitive("cube");
    mover(Vec3(-3, 0, -3), 0.3f, 1.8f);
    box("FarWall", Vec3(0, 1, 30), Vec3(10, 2, 1));
    // Stepped once after the last collider is made, so the tests begin with a world that has
    // already run a frame.
    step();
  }
  // The static_cast is unchecked: it relies on the fixture having installed a PhysicsService as
  // the world's Physics.
  PhysicsService& service() { return static_cast<PhysicsService&>(physics()); }
};

// Bit patterns compare more strictly than floats: 0 and -0 differ, and a NaN equals itself.
// bit_cast needs both types to have the same size, so this compiles only while btScalar is a
// 32-bit float.
uint32_t bits(btScalar f) {
  return std::bit_cast<uint32_t>(f);
}

// One call of a result callback, as bits.
struct Heard {
  // Compared by address, so two logs can match only if both were taken from the same Yard.
  const btCollisionObject* object;
  uint32_t fraction, nx, ny, nz, px, py, pz;
  bool operator==(const Heard&) const = default;
};

// gtest finds this function by its name and argument type and uses it to print a mismatch, in
// place of the raw bytes.
void PrintTo(const Heard& h, std::ostream* os) {
  *os << h.object << " at " << std::bit_cast<float>(h.fraction);
}

Heard heard(const btCollisionObject* o, btScalar fraction, const btVector3& n, const btVector3& p) {
  return {o,           bits(fraction), bits(n.x()), bits(n.y()),
          bits(n.z()), bits(p.x()),    bits(p.y()), bits(p.z())};
}

// The colliders a query asks about, in order: the broadphase's part.
struct Asked {
  // needsCollision is const in Bullet's callbacks, yet each question has to be noted, hence
  // mutable.
  mutable std::vector<const void*> log;
  // Saying yes to everything filters nothing, so the list holds each proxy the broadphase offered.
  bool ask(const btBroadphaseProxy* p) const {
    log.push_back(p->m_clientObject);
    return true;
  }
};

// Hears every result; nearest keeps only nearer ones coming, as the game's queries do.
struct RayLog final : btCollisionWorld::RayResultCallback, Asked {
  explicit RayLog(bool n) : nearest(n) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ask(p); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool in_world) override {
    // A ray result has no hit point, so that slot carries the in_world flag as 1 or 0, and the
    // flag is compared with the rest.
    log.push_back(heard(r.m_collisionObject, r.m_hitFraction, r.m_hitNormalLocal,
                        btVector3(in_world ? 1 : 0, 0, 0)));
    // Lowering the fraction makes Bullet pass over whatever lies farther, so which calls follow
    // depends on the order of the earlier ones. With nearest off it keeps its starting value, and
    // no hit shuts out a later one.
    if (nearest) m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
  bool nearest;
  // Hides the log inherited from Asked, so a test writes ours.Asked::log for the objects asked
  // about and ours.log for the results. Kept apart, they show whether a difference arose in the
  // broadphase or in the cast itself.
  std::vector<Heard> log;
};

// Does for a moving convex shape what RayLog does for a ray. A sweep result brings its own hit
// point, so that is what gets compared.
struct SweepLog final : btCollisionWorld::ConvexResultCallback, Asked {
  explicit SweepLog(bool n) : nearest(n) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ask(p); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    log.push_back(
        heard(r.m_hitCollisionObject, r.m_hitFraction, r.m_hitNormalLocal, r.m_hitPointLocal));
    if (nearest) m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
  bool nearest;
  std::vector<Heard> log;
};

struct ContactHits final : btCollisionWorld::ContactResultCallback, Asked {
  explicit ContactHits(const btCollisionObject* q) : query(q) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return ask(p); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int i0,
                           const btCollisionObjectWrapper* b, int, int i1) override {
    // Whichever side the collider is on, with the contact as Bullet made it.
    const btCollisionObject* other =
        a->getCollisionObject() == query ? b->getCollisionObject() : a->getCollisionObject();
    log.push_back(heard(other, cp.getDistance(), cp.m_normalWorldOnB, cp.m_positionWorldOnB));
    // Which side is which, the child indices and the rest of the point.
    sides.push_back(heard(a->getCollisionObject(), btScalar(i0 * 4 + i1), cp.m_positionWorldOnA,
                          cp.m_localPointA));
    return 0;
  }
  const btCollisionObject* query;
  std::vector<Heard> log, sides;
};

// What a query hears by Bullet's own walk of the whole tree: the log after `query` ran with the
// broadphase regions off.
template <class Log, class Query>
Log walked(PhysicsService& s, Log log, Query query) {
  s.broadphase().set_regions(false);
  query(log);
  s.broadphase().set_regions(true);
  return log;
}

struct Segment {
  const char* label;
  btVector3 from, to;
};

const Segment kSegments[] = {
    {"onto the crate's face", {0, 0.5f, 0}, {0, 0.5f, 6}},
    {"from inside the crate", {0, 0.5f, 3}, {0, 0.5f, 8}},
    {"along the crate's top face", {0, 1, 0}, {0, 1, 6}},
    {"along the crate's top edge", {0.5f, 1, 0}, {0.5f, 1, 6}},
    {"past everything", {10, 5, 10}, {10, 5, 12}},
    {"onto the ball", {-3, 0.5f, -2}, {-3, 0.5f, 3}},
    {"onto the post", {0, 1, -6}, {0, 1, 0}},
    {"down onto the floor", {1, 3, 1}, {1, -3, 1}},
    {"onto the turned box", {6, 0.5f, 0.2f}, {0, 0.5f, 0.2f}},
    {"down onto the mesh", {6, 3, 6}, {6, -1, 6}},
    {"onto the mover", {-6, 1, -3}, {0, 1, -3}},
    {"along the yard: a long thin region", {0, 0.5f, -40}, {0, 0.5f, 40}},
    {"a long drop: a tall thin region", {1, 100, 1}, {1, -50, 1}},
    {"a height probe: 500 m straight down", {-3, 1.5f, -3}, {-3, -498.5f, -3}},
    {"across the yard aslant, wider than a region", {-20, 0.5f, -20}, {20, 0.5f, 20}},
    {"up out of the floor", {2, -0.5f, 2}, {2, 2, 2}},
    {"aslant through several", {-5, 0.3f, -5}, {5, 0.3f, 5}},
};

TEST(PhysicsQueryPaths, RaysHearWhatBulletsOwnWalkHears) {
  Yard w;
  PhysicsService& s = w.service();
  for (bool nearest : {true, false}) {
    for (const Segment& c : kSegments) {
      SCOPED_TRACE(std::string(c.label) + (nearest ? ", nearest" : ", all"));
      const RayLog bullet = walked(
          s, RayLog(nearest), [&](RayLog& log) { s.bullet_world().rayTest(c.from, c.to, log); });
      for (int again = 0; again < 2; ++again) {  // computed, then remembered
        RayLog ours(nearest);
        s.ray_test(c.from, c.to, ours);
        EXPECT_EQ(ours.Asked::log, bullet.Asked::log);
        EXPECT_EQ(ours.log, bullet.log);
      }
    }
  }
  EXPECT_GT(s.broadphase().region_queries(), 0u);
  EXPECT_GT(s.memo().recalled(), 0u);
}

// More casts than the memory has room for, asked again in order and backwards: the memory
// writes new casts over its oldest and moves the ones asked again before they are reached to
// the front, and every answer is still the one Bullet's cast gives.
TEST(PhysicsQueryPaths, RaysPastTheMemorysRoomHearWhatBulletsCastsHear) {
  Yard w;
  PhysicsService& s = w.service();
  std::vector<Segment> drops;
  for (int x = 0; x < 60; ++x) {
    for (int z = 0; z < 60; ++z) {
      const btVector3 at(-4 + 0.14f * static_cast<float>(x), 3, -4 + 0.14f * static_cast<float>(z));
      drops.push_back({"down", at, at - btVector3(0, 6, 0)});
    }
  }
  s.memo().set_enabled(false);
  std::vector<std::vector<Heard>> bullet;
  for (const Segment& c : drops) {
    RayLog log(true);
    s.ray_test(c.from, c.to, log);
    bullet.push_back(log.log);
  }
  s.memo().set_enabled(true);
  const uint64_t recalled = s.memo().recalled();
  auto ask = [&](size_t i) {
    RayLog ours(true);
    s.ray_test(drops[i].from, drops[i].to, ours);
    EXPECT_EQ(ours.log, bullet[i]) << "drop " << i;
  };
  for (int again = 0; again < 2; ++again) {
    for (size_t i = 0; i < drops.size(); ++i)
      ask(i);
  }
  for (size_t i = drops.size(); i-- > 0;)
    ask(i);
  EXPECT_GT(s.memo().recalled(), recalled);
}

// A crowded lot: crates of many sizes strewn over a large floor, a long wall, a row of posts
// and a few falling bodies (which keep their leaves in the tree of moving ones).
struct Lot : PhysicsWorld {
  Lot() {
    floor(0, 60);
    box("Wall", Vec3(0, 2, 12), Vec3(40, 4, 0.5f));
    uint32_t seed = 12345;
    auto next = [&](float lo, float hi) {
      seed = seed * 1664525u + 1013904223u;
      return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 150; ++i) {
      const Vec3 at(next(-20, 20), next(0.2f, 3), next(-20, 20));
      box("Crate" + std::to_string(i), at, Vec3(next(0.2f, 3), next(0.2f, 2), next(0.2f, 3)));
    }
    for (int i = 0; i < 8; ++i)
      body("Falling" + std::to_string(i), Vec3(next(-10, 10), 6, next(-10, 10)));
    step(3);
  }
  PhysicsService& service() { return static_cast<PhysicsService&>(physics()); }
};

// Regions gathered from the map of leaves: every ray and contact test asks about the colliders
// Bullet's own walk asks about, in its order.
TEST(PhysicsQueryPaths, RegionsFromTheLeafMapHearWhatBulletsOwnWalkHears) {
  Lot w;
  PhysicsService& s = w.service();
  s.broadphase().set_map_after(0);
  btSphereShape ball(0.8f);
  int asked = 0;
  for (float x = -24; x <= 24; x += 2.7f) {
    for (float z = -24; z <= 24; z += 3.1f) {
      SCOPED_TRACE("at " + std::to_string(x) + ", " + std::to_string(z));
      const btVector3 from(x, 1.2f, z);
      const btVector3 tos[] = {from + btVector3(3, 0, 1), from + btVector3(-1, -2, -4),
                               from - btVector3(0, 500, 0)};
      for (const btVector3& to : tos) {
        const RayLog bullet =
            walked(s, RayLog(false), [&](RayLog& log) { s.bullet_world().rayTest(from, to, log); });
        RayLog ours(false);
        s.ray_test(from, to, ours);
        EXPECT_EQ(ours.Asked::log, bullet.Asked::log);
        asked += static_cast<int>(bullet.Asked::log.size());
      }
      btCollisionObject query;
      query.setCollisionShape(&ball);
      query.setWorldTransform(btTransform(btQuaternion::getIdentity(), from));
      const ContactHits bullet = walked(s, ContactHits(&query), [&](ContactHits& log) {
        s.bullet_world().contactTest(&query, log);
      });
      for (int again = 0; again < 2; ++again) {  // a lone contact test walks, the next gathers
        ContactHits ours(&query);
        s.contact_test(query, ours);
        EXPECT_EQ(ours.Asked::log, bullet.Asked::log);
      }
    }
  }
  EXPECT_GT(asked, 500);
  EXPECT_GT(s.broadphase().maps(), 0u);
  EXPECT_GT(s.broadphase().region_queries(), 0u);
}

TEST(PhysicsQueryPaths, SweepsHearWhatBulletsOwnWalkHears) {
  Yard w;
  PhysicsService& s = w.service();
  btSphereShape ball(0.2f);
  btCapsuleShape capsule(0.3f, 1.2f);
  const btConvexShape* shapes[] = {&ball, &capsule};
  for (const btConvexShape* shape : shapes) {
    for (const Segment& c : kSegments) {
      SCOPED_TRACE(std::string(c.label) + ", " + shape->getName());
      const btTransform from(btQuaternion::getIdentity(), c.from);
      const btTransform to(btQuaternion::getIdentity(), c.to);
      const SweepLog bullet = walked(s, SweepLog(true), [&](SweepLog& log) {
        s.bullet_world().convexSweepTest(shape, from, to, log, 0);
      });
      for (int again = 0; again < 2; ++again) {
        SweepLog ours(true);
        s.sweep_test(*shape, from, to, ours);
        EXPECT_EQ(ours.Asked::log, bullet.Asked::log);
        EXPECT_EQ(ours.log, bullet.log);
      }
    }
  }
  EXPECT_GT(s.memo().recalled(), 0u);
}

TEST(PhysicsQueryPaths, ContactTestsHearWhatBulletsOwnWalkHears) {
  Yard w;
  PhysicsService& s = w.service();
  btSphereShape ball(0.6f);
  btCapsuleShape capsule(0.4f, 1.0f);
  const btCollisionShape* shapes[] = {&ball, &capsule};
  const btQuaternion turns[] = {btQuaternion::getIdentity(),
                                btQuaternion(btVector3(1, 0, 1), 0.7f)};
  const btVector3 centres[] = {{0, 0.5f, 2.2f}, {0, 1.2f, 3}, {-3, 0.3f, -3}, {20, 5, 20},
                               {3, 0.4f, 0.6f}, {6, 1, 6},    {-3, 0.9f, 0},  {0, 1, -2.5f}};
  for (const btCollisionShape* shape : shapes) {
    for (const btQuaternion& turn : turns) {
      for (const btVector3& c : centres) {
        SCOPED_TRACE(std::string(shape->getName()) + " at " +
                     std::to_string(c.x() + c.y() + c.z()));
        btCollisionObject query;
        query.setCollisionShape(const_cast<btCollisionShape*>(shape));
        query.setWorldTransform(btTransform(turn, c));
        const ContactHits bullet = walked(s, ContactHits(&query), [&](ContactHits& log) {
          s.bullet_world().contactTest(&query, log);
        });
        for (int again = 0; again < 2; ++again) {  // a lone contact test walks, the next gathers
          ContactHits ours(&query);
          s.bullet_world().contactTest(&query, ours);
          EXPECT_EQ(ours.Asked::log, bullet.Asked::log);
          EXPECT_EQ(ours.log, bullet.log);
        }
        for (int again = 0; again < 2; ++again) {  // computed, then remembered
          ContactHits ours(&query);
          s.contact_test(query, ours);
          EXPECT_EQ(ours.Asked::log, bullet.Asked::log);
          EXPECT_EQ(ours.log, bullet.log);
          EXPECT_EQ(ours.sides, bullet.sides);
        }
      }
    }
  }
  EXPECT_GT(s.broadphase().region_queries(), 0u);
  EXPECT_GT(s.memo().recalled(), 0u);
}

// A change of the world between two of the same overlap test (the pair tests remembered): the
// second sees it.
TEST(PhysicsQueryPaths, AnOverlapTestAfterAChangeSeesTheChange) {
  struct Case {
    const char* label;
    Vec3 centre;
    void (*apply)(Yard&);
    bool before, after;
  };
  // Each close enough that its pair tests run before the change (their bounds overlap).
  const Case cases[] = {
      {"the crate moved away", Vec3(0, 0.5f, 2.3f),
       [](Yard& w) { w.world.find("Crate")->transform().set_position(Vec3(0, 0.5f, 4)); }, true,
       false},
      {"the crate moved near", Vec3(0.75f, 1.25f, 2.25f),
       [](Yard& w) { w.world.find("Crate")->transform().set_position(Vec3(0.2f, 0.7f, 2.8f)); },
       false, true},
      {"the ball grown", Vec3(-2.4f, 1.1f, 0),
       [](Yard& w) { w.world.find("Ball")->get_component<SphereCollider>()->set_radius(1); }, false,
       true},
      {"the post turned over", Vec3(0.5f, 1, -2.5f),
       [](Yard& w) { w.world.find("Post")->transform().set_euler_angles(Vec3(0, 0, 90)); }, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Yard w;
    const LayerMask all{~0u};
    std::vector<Collider*> found;
    auto near_anything = [&] {
      w.physics().overlap_sphere(c.centre, 0.3f, found, all);
      return std::any_of(found.begin(), found.end(),
                         [](Collider* k) { return k->object().name() != "Floor"; });
    };
    const uint64_t recalled = w.service().memo().recalled();
    for (int again = 0; again < 2; ++again)
      EXPECT_EQ(near_anything(), c.before);
    EXPECT_GT(w.service().memo().recalled(), recalled);
    c.apply(w);
    EXPECT_EQ(near_anything(), c.after);
  }
}

// A change of the world between two of the same short ray (answered from a gathered region and
// the remembered casts): the second sees it.
struct Change {
  const char* label;
  Vec3 origin;
  // A plain function pointer will do, because the lambdas capture nothing and look their objects
  // up by name in the Yard they are handed.
  void (*apply)(Yard&);
  const char* before;  // the object hit, nullptr: none
  float before_distance;
  const char* after;
  float after_distance;
};

TEST(PhysicsQueryPaths, AQueryAfterAChangeSeesTheChange) {
  // Distances run from the origin's z to the near surface. A ray at y = 1.5 clears the crate's top
  // by 0.5 and first hits nothing; FarWall, 1 deep and moved to z = 5, then gives 4.5. The post's
  // upper cap is centred at y = 1.7, so the ray is 0.25 off in both x and y, and 0.125 exceeds 0.3
  // * 0.3 = 0.09: a miss. At height 2.4 the cap is centred at 1.9, leaving 0.0025 + 0.0625 =
  // 0.065, a hit at about 2.84.
  const Change changes[] = {
      {"a far box moved into the path", Vec3(0, 1.5f, 0),
       [](Yard& w) { w.world.find("FarWall")->transform().set_position(Vec3(0, 1, 5)); }, nullptr,
       0, "FarWall", 4.5f},
      {"a box added in the path", Vec3(0, 1.5f, 0),
       [](Yard& w) { w.object("New", Vec3(0, 1.5f, 2)).add_component<BoxCollider>(); }, nullptr, 0,
       "New", 1.5f},
      {"the box in the path moved nearer", Vec3(0, 0.5f, 0),
       [](Yard& w) { w.world.find("Crate")->transform().set_position(Vec3(0, 0.5f, 2)); }, "Crate",
       2.5f, "Crate", 1.5f},
      {"the box in the path grown", Vec3(0, 0.5f, 0),
       [](Yard& w) { w.world.find("Crate")->get_component<BoxCollider>()->set_size(Vec3(2)); },
       "Crate", 2.5f, "Crate", 2},
      {"the ball in the path moved nearer", Vec3(-3, 0.5f, -2),
       [](Yard& w) { w.world.find("Ball")->transform().set_position(Vec3(-3, 0.5f, -1)); }, "Ball",
       1.5f, "Ball", 0.5f},
      {"the ball in the path grown", Vec3(-3, 0.5f, -2),
       [](Yard& w) { w.world.find("Ball")->get_component<SphereCollider>()->set_radius(1); },
       "Ball", 1.5f, "Ball", 1},
      // Through the corner of the post's bounds, past its round top; then into the taller top.
      {"the post beside the path made taller", Vec3(0.25f, 1.95f, -6),
       [](Yard& w) { w.world.find("Post")->get_component<CapsuleCollider>()->set_height(2.4f); },
       nullptr, 0, "Post", 3 - std::sqrt(0.3f * 0.3f - 0.05f * 0.05f - 0.25f * 0.25f)},
      {"the box in the path disabled", Vec3(0, 0.5f, 0),
       [](Yard& w) { w.world.find("Crate")->get_component<BoxCollider>()->set_enabled(false); },
       "Crate", 2.5f, nullptr, 0},
  };
  auto expect_hit = [](Yard& w, Vec3 origin, const char* name, float distance) {
    RaycastHit hit;
    // A reach of 8 stops well short of FarWall's first place at z = 30, so it is met only once it
    // has been moved.
    const bool found = w.physics().raycast(origin, Vec3(0, 0, 1), hit, 8, LayerMask{~0u});
    // ASSERT_EQ leaves only this lambda, so the rest of the case still runs, and hit.object() is
    // not touched after a miss.
    ASSERT_EQ(found, name != nullptr);
    if (!found) return;
    EXPECT_EQ(hit.object()->name(), name);
    EXPECT_NEAR(hit.distance, distance, 5e-3f);  // Bullet casts onto round shapes to millimetres
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.label);
    Yard w;
    // Each case has a Yard of its own, as a change would otherwise carry over into the next. The
    // counters are read after the Yard's own step, so a rise can only come from the rays below.
    const uint64_t recalled = w.service().memo().recalled();
    const uint64_t from_regions = w.service().broadphase().region_queries();
    for (int again = 0; again < 2; ++again)
      expect_hit(w, c.origin, c.before, c.before_distance);
    // Shows that the old world was answered from a region before the change; otherwise the last
    // ray would not put stale data to the test.
    EXPECT_GT(w.service().broadphase().region_queries(), from_regions);
    // A ray that meets nothing may leave no cast to recall, so this count is checked only where
    // something was hit.
    if (c.before) {
      EXPECT_GT(w.service().memo().recalled(), recalled);
    }
    c.apply(w);
    // No step lies between the change and this ray, so whatever was gathered or remembered must
    // already be out of use.
    expect_hit(w, c.origin, c.after, c.after_distance);
  }
}

}  // namespace
}  // namespace fr

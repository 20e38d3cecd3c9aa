// Physics queries and the character mover. Each query runs against scenes of 200 and 1,000
// static boxes twice: through fr::Physics, and as the same call on a plain Bullet collision
// world holding the same boxes, so the wrapper's overhead reads as the ratio of the two times.
// Heap allocations are counted per query: the global operator new and Bullet's own allocator.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "bench/alloc_counter.h"
#include "engine/physics/install.h"
#include "engine/physics/physics_service.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace {
// Releases memory with std::free, so it must stay paired with the counted_malloc that main hands
// to Bullet alongside it. It keeps no count, so frees never lower the reported figures.
void counted_free(void* p) {
  std::free(p);
}
}  // namespace

namespace {

using fr::Vec3;

// Shared by the wrapper and raw variants so that both cover the same distance. fr::Physics takes
// the length itself, while Bullet takes an end point worked out from it.
constexpr float kCastLength = 20;
constexpr float kSphereRadius = 0.3f;
constexpr float kOverlapRadius = 1;
// The query list is walked with i++ % kQueries, so iteration 1024 comes back to query 0 and a long
// run repeats the same set.
constexpr int kQueries = 1024;

btVector3 bt(Vec3 v) {
  return btVector3(v.x, v.y, v.z);
}

// The direction is stored at unit length, so multiplying it by a length gives a displacement of
// exactly that length.
struct Query {
  Vec3 origin, direction;
};

// The same boxes in our world and in a plain Bullet collision world.
struct Boxes {
  fr::World world;
  fr::Physics* physics = nullptr;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  // Takes pointers to the three members above, and members are built in declaration order, so
  // config, dispatcher and broadphase have to stay ahead of it.
  btCollisionWorld raw{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<Query> queries;

  // The fixed seed makes every scene of a given count identical, so a wrapper benchmark and its
  // raw counterpart face the same boxes and queries. Queries are drawn from the same generator
  // after the boxes, so changing the count, or adding a draw in the loop, changes the queries too.
  explicit Boxes(int count) {
    fr::install_physics(world);
    physics = &world.physics();
    fr::Random random(42);
    for (int i = 0; i < count; ++i) {
      Vec3 p(random.range(-50.0f, 50.0f), random.range(0.0f, 4.0f), random.range(-50.0f, 50.0f));
      Vec3 size(random.range(0.5f, 3.0f), random.range(0.5f, 3.0f), random.range(0.5f, 3.0f));
      fr::Quat q = fr::euler(Vec3(0, random.range(0.0f, 360.0f), 0));
      fr::GameObject& o = world.create_object("Box");
      o.transform().set_pose(p, q);
      o.add_component<fr::BoxCollider>().set_size(size);

      // btBoxShape takes half extents where set_size takes the full size, so a box 3 wide is
      // passed here as 1.5.
      auto shape = std::make_unique<btBoxShape>(bt(size * 0.5f));
      shape->setMargin(0.005f);
      auto object = std::make_unique<btCollisionObject>();
      object->setCollisionShape(shape.get());
      // The transform is set before the object is added because addCollisionObject computes the
      // broadphase bounds from the transform it finds.
      object->setWorldTransform(btTransform(btQuaternion(q.x, q.y, q.z, q.w), bt(p)));
      raw.addCollisionObject(object.get());
      // Bullet keeps plain pointers to the shape and object, and these vectors own them. Moving a
      // unique_ptr, or growing the vector, leaves the pointed-to address unchanged.
      shapes.push_back(std::move(shape));
      objects.push_back(std::move(object));
    }
    raw.updateAabbs();
    for (int i = 0; i < kQueries; ++i) {
      Vec3 origin(random.range(-50.0f, 50.0f), random.range(0.5f, 3.0f),
                  random.range(-50.0f, 50.0f));
      // The vertical range is narrow and leans downward, so most directions run fairly level
      // through the layer of boxes, whose centres lie between heights 0 and 4.
      Vec3 direction = fr::normalized(
          Vec3(random.range(-1.0f, 1.0f), random.range(-0.3f, 0.1f), random.range(-1.0f, 1.0f)));
      queries.push_back({origin, direction});
    }
    // One frame runs here so that first-frame work falls outside the timed loops. The raw world
    // gets no step because its boxes never move.
    world.step(1.0f / 60);
  }
};

// Expects the difference between two readings of the counter, so 2,048 allocations over 1,024
// iterations report as 2. The argument is evaluated before this body runs, which keeps the counter
// entries made here out of the figure. The divisor is iterations, so for BM_NearbyQueries the unit
// is a batch of eleven casts, and for BM_PhysicsStep a whole step.
void report(benchmark::State& state, long long allocations) {
  state.counters["allocs_per_query"] = benchmark::Counter(static_cast<double>(allocations) /
                                                          static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations());
}

void BM_RayCast(benchmark::State& state) {
  Boxes boxes(static_cast<int>(state.range(0)));
  fr::RaycastHit hit;
  // All bits are set, so no layer is filtered out, in keeping with the raw variants, which pass no
  // filter of their own.
  fr::LayerMask mask{~0u};
  size_t i = 0;
  // Read after the scene is built, so that setup allocations stay out of the result. The other
  // benchmarks keep the same order.
  long long before = fr::bench::allocations();
  for (auto _ : state) {
    const Query& q = boxes.queries[i++ % kQueries];
    benchmark::DoNotOptimize(boxes.physics->raycast(q.origin, q.direction, hit, kCastLength, mask));
  }
  report(state, fr::bench::allocations() - before);
}

void BM_RayCastRawBullet(benchmark::State& state) {
  Boxes boxes(static_cast<int>(state.range(0)));
  size_t i = 0;
  long long before = fr::bench::allocations();
  for (auto _ : state) {
    const Query& q = boxes.queries[i++ % kQueries];
    // The end point is computed inside the loop and so is part of the raw cost. An origin at z = 0
    // with direction (0, 0, 1) ends at z = 20.
    btVector3 from = bt(q.origin), to = bt(q.origin + q.direction * kCastLength);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    boxes.raw.rayTest(from, to, cb);
    benchmark::DoNotOptimize(cb.hasHit());
  }
  report(state, fr::bench::allocations() - before);
}

void BM_SphereCast(benchmark::State& state) {
  Boxes boxes(static_cast<int>(state.range(0)));
  fr::RaycastHit hit;
  fr::LayerMask mask{~0u};
  size_t i = 0;
  long long before = fr::bench::allocations();
  for (auto _ : state) {
    const Query& q = boxes.queries[i++ % kQueries];
    benchmark::DoNotOptimize(
        boxes.physics->sphere_cast(q.origin, kSphereRadius, q.direction, hit, kCastLength, mask));
  }
  report(state, fr::bench::allocations() - before);
}

void BM_SphereCastRawBullet(benchmark::State& state) {
  Boxes boxes(static_cast<int>(state.range(0)));
  // Built once before the count starts, so the raw figure holds the sweep and not the making of
  // its shape.
  btSphereShape sphere(kSphereRadius);
  size_t i = 0;
  long long before = fr::bench::allocations();
  for (auto _ : state) {
    const Query& q = boxes.queries[i++ % kQueries];
    // Both ends use the identity rotation, since a sphere looks the same in any orientation and
    // only the translation matters.
    btTransform from(btQuaternion::getIdentity(), bt(q.origin));
    btTransform to(btQuaternion::getIdentity(), bt(q.origin + q.direction * kCastLength));
    btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
    boxes.raw.convexSweepTest(&sphere, from, to, cb, 0);
    benchmark::DoNotOptimize(cb.hasHit());
  }
  report(state, fr::bench::allocations() - before);
}

void BM_OverlapSphere(benchmark::State& state) {
  Boxes boxes(static_cast<int>(state.range(0)));
  std::vector<fr::Collider*> found;
  // Reserved before the count starts, so holding up to 64 colliders does not make the vector grow
  // inside the measured loop.
  found.reserve(64);
  fr::LayerMask mask{~0u};
  size_t i = 0;
  long long before = fr::bench::allocations();
  for (auto _ : state) {
    const Query& q = boxes.queries[i++ % kQueries];
    benchmark::DoNotOptimize(boxes.physics->overlap_sphere(q.origin, kOverlapRadius, found, mask));
  }
  report(state, fr::bench::allocations() - before);
}

// Bullet can report points that are near but still apart, with a positive distance, so only those
// at zero or below count: 0.01 is ignored, -0.02 is counted. The total is of contact points, not
// of distinct objects.
struct RawOverlaps : btCollisionWorld::ContactResultCallback {
  int count = 0;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0) ++count;
    return 0;
  }
};

void BM_OverlapSphereRawBullet(benchmark::State& state) {
  Boxes boxes(static_cast<int>(state.range(0)));
  btSphereShape sphere(kOverlapRadius);
  // Never added to the raw world: contactTest needs only its shape and transform, so one object
  // can be moved from query to query without touching the broadphase.
  btCollisionObject query;
  query.setCollisionShape(&sphere);
  size_t i = 0;
  long long before = fr::bench::allocations();
  for (auto _ : state) {
    const Query& q = boxes.queries[i++ % kQueries];
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(q.origin)));
    RawOverlaps cb;
    boxes.raw.contactTest(&query, cb);
    benchmark::DoNotOptimize(cb.count);
  }
  report(state, fr::bench::allocations() - before);
}

// What one character asks a frame, near its feet: nine short rays (up, ahead, down from above,
// to the sides) and two short sphere sweeps, in the 1,000-box scene. Paths: 0 Bullet's own walk
// of the whole tree and every cast computed; 1 gathered broadphase regions; 2 regions and
// remembered casts, the same spot every time (a character standing still); 3 regions and
// remembered casts, a new spot every time (a character on the move: nothing to recall).
void BM_NearbyQueries(benchmark::State& state) {
  const int path = static_cast<int>(state.range(0));
  Boxes boxes(1000);
  // The switches below are reached through the concrete service, not fr::Physics. The cast is
  // unchecked and relies on install_physics having installed a PhysicsService.
  auto& service = static_cast<fr::PhysicsService&>(*boxes.physics);
  // The settings build up: regions are on for paths 1 to 3, remembered casts for 2 and 3.
  service.broadphase().set_regions(path >= 1);
  service.memo().set_enabled(path >= 2);
  fr::RaycastHit hit;
  fr::LayerMask mask{~0u};
  // Each pair is an offset from the spot and a direction. The downward rays start 5 above and are
  // 5 long, so they end level with the spot itself.
  const Vec3 rays[][2] = {
      {{0, 0.2f, 0}, {0, 1, 0}},   {{0, 0.2f, 0}, {0, 0, 1}},     {{0, 5, 0.2f}, {0, -1, 0}},
      {{0, 5, 0.8f}, {0, -1, 0}},  {{0, 5, 1.8f}, {0, -1, 0}},    {{1, 5, 0.2f}, {0, -1, 0}},
      {{-1, 5, 0.2f}, {0, -1, 0}}, {{0, 0.45f, 0.2f}, {0, 0, 1}}, {{0, 0.45f, 0.2f}, {1, 0, 1}}};
  size_t i = 0;
  long long before = fr::bench::allocations();
  for (auto _ : state) {
    // Only path 3 advances i. The other paths evaluate neither the increment nor the modulo and
    // stay at query 0.
    const Vec3 at = boxes.queries[path == 3 ? i++ % kQueries : 0].origin;
    for (const auto& r : rays) {
      benchmark::DoNotOptimize(boxes.physics->raycast(at + r[0], r[1], hit, 5, mask));
    }
    // The sphere's centre drops 0.5 from each height, from 0.6 to 0.1 and from 1.2 to 0.7 above
    // the spot.
    for (float up : {0.6f, 1.2f}) {
      benchmark::DoNotOptimize(
          boxes.physics->sphere_cast(at + Vec3(0, up, 0), 0.25f, Vec3(0, -1, 0), hit, 0.5f, mask));
    }
  }
  report(state, fr::bench::allocations() - before);
}

// A walled room with 40 boxes of clutter and the mover walking about in it.
void BM_MoverMove(benchmark::State& state) {
  fr::World world;
  fr::install_physics(world);
  auto box = [&](Vec3 p, Vec3 size, Vec3 euler) {
    fr::GameObject& o = world.create_object("Box");
    o.transform().set_pose(p, fr::euler(euler));
    o.add_component<fr::BoxCollider>().set_size(size);
  };
  // The floor's top face lies at y = 0, because its centre is half its thickness below. The walls'
  // inner faces are at 10, flush with the floor's edge, and their length of 22 closes the corners.
  box(Vec3(0, -0.5f, 0), Vec3(20, 1, 20), Vec3(0));
  box(Vec3(0, 2, 10.5f), Vec3(22, 4, 1), Vec3(0));
  box(Vec3(0, 2, -10.5f), Vec3(22, 4, 1), Vec3(0));
  box(Vec3(10.5f, 2, 0), Vec3(1, 4, 22), Vec3(0));
  box(Vec3(-10.5f, 2, 0), Vec3(1, 4, 22), Vec3(0));
  fr::Random random(7);
  for (int i = 0; i < 40; ++i) {
    Vec3 p(random.range(-9.0f, 9.0f), random.range(0.0f, 1.5f), random.range(-9.0f, 9.0f));
    // Drops clutter centred within 3 units of the middle on both axes, where the mover starts, so
    // the room may hold fewer than 40 boxes. Only the centre is tested, and a skipped box draws no
    // size or rotation.
    if (std::abs(p.x) < 3 && std::abs(p.z) < 3) continue;
    box(p, Vec3(random.range(0.3f, 2.5f), random.range(0.2f, 2.0f), random.range(0.3f, 2.5f)),
        Vec3(random.range(-20.0f, 20.0f), random.range(0.0f, 360.0f), random.range(-20.0f, 20.0f)));
  }
  fr::GameObject& player = world.create_object("Mover");
  auto& mover = player.add_component<fr::CharacterController>();
  mover.set_center(Vec3(0, 1, 0));
  world.step(1.0f / 60);
  std::vector<Vec3> moves;
  for (int i = 0; i < kQueries; ++i) {
    // Each move includes a small downward part, which keeps pressing the mover to the floor.
    // Drawing the moves beforehand keeps the generator out of the timing.
    moves.push_back(Vec3(random.range(-0.1f, 0.1f), -0.05f, random.range(-0.1f, 0.1f)));
  }
  size_t i = 0;
  long long before = fr::bench::allocations();
  for (auto _ : state)
    benchmark::DoNotOptimize(mover.move(moves[i++ % kQueries]));
  report(state, fr::bench::allocations() - before);
}

// One physics step of the 1,000-box scene with 20 crates resting on a floor and the mover
// standing in a trigger volume: simulation, pose write-back and trigger stays.
void BM_PhysicsStep(benchmark::State& state) {
  Boxes boxes(1000);
  fr::World& world = boxes.world;
  fr::GameObject& floor = world.create_object("Floor");
  // The top face is at y = -60, far below the static boxes, so the crates and the mover do not
  // meet them.
  floor.transform().set_position(Vec3(0, -60.5f, 0));
  floor.add_component<fr::BoxCollider>().set_size(Vec3(100, 1, 100));
  for (int i = 0; i < 20; ++i) {
    fr::GameObject& crate = world.create_object("Crate");
    // Integer division and remainder lay out a grid of five columns and four rows, 2 apart: crate
    // 7 is in column 2, row 1, at x = 4, z = 2.
    crate.transform().set_position(
        Vec3(static_cast<float>(i % 5) * 2, -59.5f, static_cast<float>(i / 5) * 2));
    crate.add_component<fr::BoxCollider>();
    crate.add_component<fr::Rigidbody>();
  }
  fr::GameObject& volume = world.create_object("Volume");
  // With its size of 4 x 2 x 4 the volume spans y from -60 to -58 and x and z from 18 to 22, so
  // the mover placed at (20, -60, 20) stands inside it.
  volume.transform().set_position(Vec3(20, -59, 20));
  auto& box = volume.add_component<fr::BoxCollider>();
  box.set_size(Vec3(4, 2, 4));
  box.set_trigger(true);
  fr::GameObject& player = world.create_object("Mover");
  player.transform().set_position(Vec3(20, -60, 20));
  player.add_component<fr::CharacterController>().set_center(Vec3(0, 1, 0));
  for (int i = 0; i < 300; ++i)
    world.step(1.0f / 50);  // everything settles
  long long before = fr::bench::allocations();
  for (auto _ : state)
    world.step(1.0f / 50);
  report(state, fr::bench::allocations() - before);
}

}  // namespace

BENCHMARK(BM_RayCast)->Arg(200)->Arg(1000);
BENCHMARK(BM_RayCastRawBullet)->Arg(200)->Arg(1000);
BENCHMARK(BM_SphereCast)->Arg(200)->Arg(1000);
BENCHMARK(BM_SphereCastRawBullet)->Arg(200)->Arg(1000);
BENCHMARK(BM_OverlapSphere)->Arg(200)->Arg(1000);
BENCHMARK(BM_OverlapSphereRawBullet)->Arg(200)->Arg(1000);
// The range includes both ends, so paths 0, 1, 2 and 3 each run once as a separate benchmark.
BENCHMARK(BM_NearbyQueries)->DenseRange(0, 3);
BENCHMARK(BM_MoverMove);
BENCHMARK(BM_PhysicsStep);

int main(int argc, char** argv) {
  // Before any Bullet object exists, so that all of Bullet's memory goes through the count.
  btAlignedAllocSetCustom(fr::bench::counted_malloc, counted_free);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

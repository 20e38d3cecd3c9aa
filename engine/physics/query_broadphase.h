// Bullet's dynamic-tree broadphase with a memory for queries that stay in one neighbourhood. A
// character asks a couple of dozen short rays, sweeps and contact tests a frame, all within a few
// metres of itself; walking the whole tree for each of them is most of their broadphase cost.
// Here a short ray or sweep (or the second of two contact tests near each other) gathers, once,
// every leaf of both trees that touches a region around it, in the order the tree walk visits
// leaves (by walking the trees, or from a map of them when a crowd gathers many regions between
// two changes of the trees), and the next queries inside that region test only those leaves,
// with the very bounds test the walk applies to a leaf. A leaf that passes it is one the walk
// would have reached (its ancestors' bounds hold its own), so a query sees the same leaves in the
// same order as with the full walk: the same hits, bit for bit. Any change of either tree (a leaf
// moved beyond its slack, added, removed, the step's rebalancing) forgets the regions.
#pragma once

#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/physics/leaf_map.h"

namespace fr {

class QueryBroadphase final : public btDbvtBroadphase {
 public:
  // Queries whose bounds are wider than this across (on their two shorter axes) or longer than
  // kMaxQueryLength walk the trees: a long drop straight down, such as a character's 500 m
  // height probe, still gathers a thin column.
  static constexpr btScalar kMaxQueryWidth = 12;
  static constexpr btScalar kMaxQueryLength = 1000;
  // A gathered region reaches this far beyond the query that gathered it, and kReachDown further
  // down: a character's probes around itself and its height probe straight down to the ground
  // (500 m from just above its feet) then read one region.
  static constexpr btScalar kReach = 2.5f;
  static constexpr btScalar kReachDown = 505;
  static constexpr int kRegions = 4;

  btBroadphaseProxy* createProxy(const btVector3& aabb_min, const btVector3& aabb_max,
                                 int shape_type, void* user, int group, int mask,
                                 btDispatcher* dispatcher) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabb_min, const btVector3& aabb_max,
               btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;
  void resetPool(btDispatcher* dispatcher) override;

  void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
               const btVector3& aabb_min, const btVector3& aabb_max) override;
  void aabbTest(const btVector3& aabb_min, const btVector3& aabb_max,
                btBroadphaseAabbCallback& callback) override;

  // Off: every query walks the trees (for comparisons).
  void set_regions(bool on) { regions_on_ = on; }
  // A region is gathered by walking the trees until this many have been, since the trees last
  // changed; the next ones read a map of the leaves made then (see leaf_map.h). By default, when
  // the walks have cost about what making the map costs. 0: from the first gather.
  static constexpr int kMapWhenBusy = -1;
  void set_map_after(int walks) { map_after_ = walks; }
  // How many queries were answered from a gathered region, how many gathers there were, and
  // how many maps of the leaves were made.
  uint64_t region_queries() const { return region_queries_; }
  uint64_t gathers() const { return gathers_; }
  uint64_t maps() const { return maps_; }
  // Changes whenever a leaf is added or removed (a collider enters or leaves the world).
  uint64_t proxies_version() const { return proxies_version_; }

 private:
  struct Region {
    btDbvtVolume bounds;
    uint64_t tree_version = 0;  // 0: empty
    uint64_t last_use = 0;
    // Copied out of the tree (they only change with the tree's version), so that a query reads
    // one packed array instead of visiting every leaf's node; in the walk's order.
    std::vector<TreeLeaf> leaves;
  };

  // The region holding the query's bounds, gathering one when none does (at once, or for the
  // second query near a first one); null for large queries and a lone first one.
  const Region* region_for(const btDbvtVolume& query, bool gather_now);
  void gather(Region& region);
  // Puts the places of the region's leaves whose bounds touch the query's, in order, at the
  // start of touching_, and says how many there are. In a crowded region most leaves do not
  // touch a query, in no pattern a branch could learn, so the test of a leaf takes no branch.
  size_t touching(const Region& region, const btDbvtVolume& query);
  // The walk of both trees for a ray or sweep that no region holds. A callback's process()
  // answers false once its cast has hit for good (Bullet's own and the memory's, at a closest
  // fraction of 0) and does nothing for every later leaf: the walk ends there.
  void walk_ray(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                const btVector3& aabb_min, const btVector3& aabb_max);

  uint64_t tree_version_ = 1;
  uint64_t proxies_version_ = 1;
  bool busy_ = false;
  bool regions_on_ = true;  // a query is reading a region
  uint64_t uses_ = 0;
  uint64_t region_queries_ = 0;
  uint64_t gathers_ = 0;
  uint64_t maps_ = 0;
  Region regions_[kRegions];
  Region* last_ = nullptr;  // the region the last query read
  btDbvtVolume pending_;    // around the last query that found no region
  uint64_t pending_version_ = 0;
  std::vector<const btDbvtNode*> stack_;
  std::vector<const btDbvtNode*> ray_stack_;
  bool walking_ray_ = false;
  std::vector<uint32_t> touching_;
  int map_after_ = kMapWhenBusy;
  uint64_t walks_version_ = 0;  // the tree version the walks were counted in
  int walks_ = 0;
  uint64_t map_version_ = 0;  // the tree version the map was made for, 0: none
  LeafMap map_;
};

}  // namespace fr

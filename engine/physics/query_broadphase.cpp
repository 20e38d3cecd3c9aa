#include "engine/physics/query_broadphase.h"

#include <LinearMath/btAabbUtil2.h>

namespace fr {
namespace {

// A query's bounds grow by this before they are looked up, so that the rounding of the tree
// walk's ray test can never pass a leaf just outside a region.
constexpr btScalar kSlack = 0.01f;

btDbvtVolume grown(const btVector3& lo, const btVector3& hi, btScalar by) {
  const btVector3 d(by, by, by);
  return btDbvtVolume::FromMM(lo - d, hi + d);
}

}  // namespace

btBroadphaseProxy* QueryBroadphase::createProxy(const btVector3& aabb_min,
                                                const btVector3& aabb_max, int shape_type,
                                                void* user, int group, int mask,
                                                btDispatcher* dispatcher) {
  ++tree_version_;
  ++proxies_version_;
  return btDbvtBroadphase::createProxy(aabb_min, aabb_max, shape_type, user, group, mask,
                                       dispatcher);
}

void QueryBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  ++tree_version_;
  ++proxies_version_;
  btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void QueryBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabb_min,
                              const btVector3& aabb_max, btDispatcher* dispatcher) {
  // The tree changes when the leaf leaves the fixed tree or outgrows its slack; a move within
  // the slack only updates the proxy's own bounds, which no query reads.
  const bool was_fixed = static_cast<btDbvtProxy*>(proxy)->stage == STAGECOUNT;
  const auto updates = m_updates_done;
  btDbvtBroadphase::setAabb(proxy, aabb_min, aabb_max, dispatcher);
  if (was_fixed || m_updates_done != updates) ++tree_version_;
}

void QueryBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
  ++tree_version_;  // rebalances both trees and moves resting leaves to the fixed one
  btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void QueryBroadphase::resetPool(btDispatcher* dispatcher) {
  ++tree_version_;
  ++proxies_version_;
  btDbvtBroadphase::resetPool(dispatcher);
}

void QueryBroadphase::rayTest(const btVector3& from, const btVector3& to,
                              btBroadphaseRayCallback& callback, const btVector3& aabb_min,
                              const btVector3& aabb_max) {
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  const btDbvtVolume query = grown(lo + aabb_min, hi + aabb_max, kSlack);
  const Region* region = region_for(query, true);
  if (!region) {
    walk_ray(from, to, callback, aabb_min, aabb_max);
    return;
  }
  ++region_queries_;
  busy_ = true;
  btVector3 bounds[2];
  // A leaf clear of the query's bounds fails the ray test too (the slack covers its rounding, as
  // it does for the region).
  const size_t n = touching(*region, query);
  for (size_t k = 0; k < n; ++k) {
    const TreeLeaf& leaf = region->leaves[touching_[k]];
    // The tree walk's test of a node, here of the leaf alone.
    bounds[0] = leaf.volume.Mins() - aabb_max;
    bounds[1] = leaf.volume.Maxs() - aabb_min;
    btScalar tmin = 1;
    if (btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0,
                   callback.m_lambda_max) &&
        !callback.process(leaf.proxy)) {
      break;
    }
  }
  busy_ = false;
}

void QueryBroadphase::walk_ray(const btVector3& from, const btVector3& to,
                               btBroadphaseRayCallback& callback, const btVector3& aabb_min,
                               const btVector3& aabb_max) {
  // Bullet's walk (btDbvt::rayTestInternal over the moving tree, then the fixed one), node for
  // node in its order, except that it ends where the callback turns every further leaf away. A
  // callback that casts again meanwhile gets Bullet's walk, on a stack of its own.
  if (walking_ray_) {
    btDbvtBroadphase::rayTest(from, to, callback, aabb_min, aabb_max);
    return;
  }
  walking_ray_ = true;
  btVector3 bounds[2];
  for (const btDbvt& tree : m_sets) {
    if (!tree.m_root) continue;
    ray_stack_.assign(1, tree.m_root);
    while (!ray_stack_.empty()) {
      const btDbvtNode* node = ray_stack_.back();
      ray_stack_.pop_back();
      bounds[0] = node->volume.Mins() - aabb_max;
      bounds[1] = node->volume.Maxs() - aabb_min;
      btScalar tmin = 1;
      if (!btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0,
                      callback.m_lambda_max)) {
        continue;
      }
      if (node->isinternal()) {
        ray_stack_.push_back(node->childs[0]);
        ray_stack_.push_back(node->childs[1]);
      } else if (!callback.process(static_cast<btBroadphaseProxy*>(node->data))) {
        walking_ray_ = false;
        return;
      }
    }
  }
  walking_ray_ = false;
}

void QueryBroadphase::aabbTest(const btVector3& aabb_min, const btVector3& aabb_max,
                               btBroadphaseAabbCallback& callback) {
  const btDbvtVolume query = btDbvtVolume::FromMM(aabb_min, aabb_max);
  const Region* region = region_for(query, false);
  if (!region) {
    btDbvtBroadphase::aabbTest(aabb_min, aabb_max, callback);
    return;
  }
  ++region_queries_;
  busy_ = true;
  const size_t n = touching(*region, query);
  for (size_t k = 0; k < n; ++k)
    callback.process(region->leaves[touching_[k]].proxy);
  busy_ = false;
}

size_t QueryBroadphase::touching(const Region& region, const btDbvtVolume& query) {
  const size_t count = region.leaves.size();
  touching_.resize(count);
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    touching_[n] = static_cast<uint32_t>(i);
    n += touches(region.leaves[i].volume, query) ? 1 : 0;
  }
  return n;
}

const QueryBroadphase::Region* QueryBroadphase::region_for(const btDbvtVolume& query,
                                                           bool gather_now) {
  // A callback that queries again while a region is being read walks the trees.
  if (busy_ || !regions_on_) return nullptr;
  const btVector3 size = query.Maxs() - query.Mins();
  const btScalar longest = size[size.maxAxis()];
  const btScalar across = size.x() + size.y() + size.z() - longest - size[size.minAxis()];
  if (!(longest <= kMaxQueryLength && across <= kMaxQueryWidth)) return nullptr;
  // Most often the region of the query before (a character's probes come one after another).
  // Any region holding the query hands it the same leaves, so which one is only a matter of
  // speed.
  if (last_ && last_->tree_version == tree_version_ && last_->bounds.Contain(query)) {
    last_->last_use = ++uses_;
    return last_;
  }
  // The smallest region holding the query: a small one near a character rather than a large one
  // that a wide query left around it.
  Region* best = nullptr;
  btScalar best_volume = 0;
  Region* oldest = nullptr;
  uint64_t oldest_use = 0;
  for (Region& r : regions_) {
    const bool current = r.tree_version == tree_version_;
    if (current && r.bounds.Contain(query)) {
      const btVector3 extent = r.bounds.Lengths();
      const btScalar volume = extent.x() * extent.y() * extent.z();
      if (!best || volume < best_volume) {
        best = &r;
        best_volume = volume;
      }
    }
    // Else the region used longest ago, or one the trees have changed under, gathers anew.
    const uint64_t use = current ? r.last_use : 0;
    if (!oldest || use < oldest_use) {
      oldest = &r;
      oldest_use = use;
    }
  }
  if (best) {
    best->last_use = ++uses_;
    last_ = best;
    return best;
  }
  // A lone contact test walks the trees; the next query near it gathers the region for those to
  // come. Rays and sweeps come in bunches (a character's probes) and gather at once.
  if (!gather_now && !(pending_version_ == tree_version_ && pending_.Contain(query))) {
    pending_ = grown(query.Mins(), query.Maxs(), kReach);
    pending_version_ = tree_version_;
    return nullptr;
  }
  pending_version_ = 0;
  oldest->bounds = grown(query.Mins() - btVector3(0, kReachDown, 0), query.Maxs(), kReach);
  oldest->tree_version = tree_version_;
  oldest->last_use = ++uses_;
  gather(*oldest);
  last_ = oldest;
  return oldest;
}

void QueryBroadphase::gather(Region& region) {
  ++gathers_;
  if (map_version_ != tree_version_) {
    if (walks_version_ != tree_version_) {
      walks_version_ = tree_version_;
      walks_ = 0;
    }
    const int leaves = m_sets[0].m_leaves + m_sets[1].m_leaves;
    const int map_after = map_after_ == kMapWhenBusy ? 32 + leaves / 16 : map_after_;
    if (walks_ < map_after) {
      ++walks_;
      walk_leaves(m_sets, region.bounds, stack_, region.leaves);
      return;
    }
    ++maps_;
    map_.build(m_sets, stack_);
    map_version_ = tree_version_;
  }
  map_.find(region.bounds, region.leaves);
}

}  // namespace fr

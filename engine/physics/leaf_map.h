// Every leaf of the broadphase's trees filed by where it stands on the ground, for a crowd's
// regions. A thousand characters gather a thousand regions a step; walking both trees for each
// visits nodes spread all over the heap, while the map is made with one walk and then read from
// a few packed arrays. A leaf's bounds lie inside those of every node above it, so the leaves a
// pruned walk reaches are exactly those whose own bounds touch the region: the map finds those
// and hands them over in the order of the walk.
#pragma once

#include <cstdint>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace fr {

// A leaf's bounds copied out of the tree with its proxy.
struct TreeLeaf {
  btDbvtVolume volume;
  btBroadphaseProxy* proxy;
};

// Bullet's Intersect of two bounds, its six compares joined without a branch: in a crowd most
// leaves near a query do not touch it, in no pattern a branch could learn.
inline bool touches(const btDbvtVolume& a, const btDbvtVolume& b) {
  const btVector3 &a0 = a.Mins(), &a1 = a.Maxs(), &b0 = b.Mins(), &b1 = b.Maxs();
  const int held = int{a0.x() <= b1.x()} + int{a1.x() >= b0.x()} + int{a0.y() <= b1.y()} +
                   int{a1.y() >= b0.y()} + int{a0.z() <= b1.z()} + int{a1.z() >= b0.z()};
  return held == 6;
}

// The leaves of both trees under `bounds`, in the order the walk visits them: last pushed
// first, second child before the first; the first tree before the second.
void walk_leaves(const btDbvt (&trees)[2], const btDbvtVolume& bounds,
                 std::vector<const btDbvtNode*>& stack, std::vector<TreeLeaf>& out);

class LeafMap {
 public:
  // Files every leaf of both trees (forgetting the last filing).
  void build(const btDbvt (&trees)[2], std::vector<const btDbvtNode*>& stack);
  // Every filed leaf whose bounds touch `bounds`, in the walk's order.
  void find(const btDbvtVolume& bounds, std::vector<TreeLeaf>& out);

 private:
  // The cells (clamped to the grid) that x and z from lo to hi cover.
  struct Span {
    int x0, x1, z0, z1;
  };
  Span span(const btVector3& lo, const btVector3& hi) const;

  std::vector<TreeLeaf> leaves_;  // in the walk's order
  std::vector<uint32_t> wide_;    // leaves over too many cells to file, tried by every search
  std::vector<uint32_t> starts_;  // per cell (row by row in z), where its leaves begin in filed_
  std::vector<uint32_t> filed_;
  std::vector<uint32_t> next_;   // while filing: per cell, where its next leaf goes
  std::vector<uint64_t> marks_;  // while searching: a bit per leaf
  btScalar x_ = 0, z_ = 0, inverse_cell_ = 1;
  int columns_ = 0, rows_ = 0;
};

}  // namespace fr

#include "engine/physics/leaf_map.h"

#include <algorithm>
#include <bit>

namespace fr {
namespace {

// Cells this wide on the ground, or wider where the world is larger than kMaxColumns of them.
constexpr btScalar kCell = 4;
constexpr int kMaxColumns = 256;
// A leaf over more cells than this (the ground, a long street) is tried by every search.
constexpr int kWideCells = 64;

// The cell of a distance from the grid's corner, in cells, clamped to 0..n-1 (NaN to 0).
int cell_of(btScalar cells, int n) {
  if (!(cells > 0)) return 0;
  if (cells >= btScalar(n - 1)) return n - 1;
  return static_cast<int>(cells);
}

template <class Keep>
void walk(const btDbvt (&trees)[2], std::vector<const btDbvtNode*>& stack, Keep keep,
          std::vector<TreeLeaf>& out) {
  for (const btDbvt& tree : trees) {
    if (!tree.m_root) continue;
    stack.clear();
    stack.push_back(tree.m_root);
    while (!stack.empty()) {
      const btDbvtNode* node = stack.back();
      stack.pop_back();
      if (!keep(node->volume)) continue;
      if (node->isinternal()) {
        stack.push_back(node->childs[0]);
        stack.push_back(node->childs[1]);
      } else {
        out.push_back({node->volume, static_cast<btBroadphaseProxy*>(node->data)});
      }
    }
  }
}

}  // namespace

void walk_leaves(const btDbvt (&trees)[2], const btDbvtVolume& bounds,
                 std::vector<const btDbvtNode*>& stack, std::vector<TreeLeaf>& out) {
  out.clear();
  walk(
      trees, stack, [&](const btDbvtVolume& v) { return Intersect(v, bounds); }, out);
}

LeafMap::Span LeafMap::span(const btVector3& lo, const btVector3& hi) const {
  return {cell_of((lo.x() - x_) * inverse_cell_, columns_),
          cell_of((hi.x() - x_) * inverse_cell_, columns_),
          cell_of((lo.z() - z_) * inverse_cell_, rows_),
          cell_of((hi.z() - z_) * inverse_cell_, rows_)};
}

void LeafMap::build(const btDbvt (&trees)[2], std::vector<const btDbvtNode*>& stack) {
  leaves_.clear();
  wide_.clear();
  walk(
      trees, stack, [](const btDbvtVolume&) { return true; }, leaves_);
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
  btVector3 hi = -lo;
  for (const TreeLeaf& leaf : leaves_) {
    lo.setMin(leaf.volume.Mins());
    hi.setMax(leaf.volume.Maxs());
  }
  x_ = lo.x();
  z_ = lo.z();
  const btScalar extent = std::max(hi.x() - lo.x(), hi.z() - lo.z());
  inverse_cell_ = 1 / std::max(kCell, extent / kMaxColumns);
  columns_ = 1 + cell_of((hi.x() - x_) * inverse_cell_, kMaxColumns);
  rows_ = 1 + cell_of((hi.z() - z_) * inverse_cell_, kMaxColumns);

  // Count each cell's leaves, then file them (row by row, so that a search reads runs).
  auto wide = [](const Span& s) { return (s.x1 - s.x0 + 1) * (s.z1 - s.z0 + 1) > kWideCells; };
  starts_.assign(static_cast<size_t>(columns_ * rows_) + 1, 0);
  for (uint32_t i = 0; i < leaves_.size(); ++i) {
    const Span s = span(leaves_[i].volume.Mins(), leaves_[i].volume.Maxs());
    if (wide(s)) {
      wide_.push_back(i);
      continue;
    }
    for (int z = s.z0; z <= s.z1; ++z) {
      for (int x = s.x0; x <= s.x1; ++x)
        ++starts_[static_cast<size_t>(z * columns_ + x) + 1];
    }
  }
  for (size_t c = 1; c < starts_.size(); ++c)
    starts_[c] += starts_[c - 1];
  filed_.resize(starts_.back());
  marks_.assign((leaves_.size() + 63) / 64, 0);
  next_.assign(starts_.begin(), starts_.end() - 1);  // where each cell's next leaf goes
  for (uint32_t i = 0; i < leaves_.size(); ++i) {
    const Span s = span(leaves_[i].volume.Mins(), leaves_[i].volume.Maxs());
    if (wide(s)) continue;
    for (int z = s.z0; z <= s.z1; ++z) {
      for (int x = s.x0; x <= s.x1; ++x)
        filed_[next_[static_cast<size_t>(z * columns_ + x)]++] = i;
    }
  }
}

void LeafMap::find(const btDbvtVolume& bounds, std::vector<TreeLeaf>& out) {
  out.clear();
  if (leaves_.empty()) return;
  // Each leaf that touches the bounds is marked by its place in the walk's order (a leaf filed
  // in several of the searched cells is marked again, to no effect), then the marks between the
  // first and last leaf looked at are read in order and cleared.
  uint32_t lowest = ~0u, highest = 0;
  auto look = [&](uint32_t i) {
    marks_[i >> 6] |= uint64_t{touches(leaves_[i].volume, bounds)} << (i & 63);
    lowest = std::min(lowest, i);
    highest = std::max(highest, i);
  };
  for (uint32_t i : wide_)
    look(i);
  const Span s = span(bounds.Mins(), bounds.Maxs());
  for (int z = s.z0; z <= s.z1; ++z) {
    const size_t row = static_cast<size_t>(z * columns_);
    // The row's cells lie side by side, so their leaves make one run.
    for (uint32_t k = starts_[row + static_cast<size_t>(s.x0)],
                  end = starts_[row + static_cast<size_t>(s.x1) + 1];
         k < end; ++k)
      look(filed_[k]);
  }
  if (lowest > highest) return;
  for (uint32_t w = lowest >> 6; w <= highest >> 6; ++w) {
    for (uint64_t bits = marks_[w]; bits != 0; bits &= bits - 1)
      out.push_back(leaves_[w * 64 + static_cast<uint32_t>(std::countr_zero(bits))]);
    marks_[w] = 0;
  }
}

}  // namespace fr

// Remembered answers kept in a ring in the order they were first asked, for the physics
// queries' memory. A frame that asks what the frame before asked, in its order (a standing
// crowd), reads the ring in sequence from a cursor, which the processor's prefetch streams; a
// key asked out of turn is found through a small index; a new one goes at the head, over the
// oldest. A hit is always the very key (see float_key.h), never a hash alone.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/physics/float_key.h"

namespace fr {

// Entry: a struct with `uint64_t tag` (0: empty) and `key` members, and the answer.
template <class Entry>
class MemoRing {
 public:
  explicit MemoRing(size_t size) { reset(size); }

  size_t size() const { return entries_.size(); }
  // Makes room for size entries (a power of two), forgetting what was held.
  void reset(size_t size) {
    entries_.assign(size, Entry{});
    index_.assign(size * kIndexPerEntry, IndexSlot{});
    head_ = cursor_ = 0;
  }

  // The entry holding the key's answer, or null. `tag` is then the key's tag (for add).
  template <class Key>
  Entry* find(const Key& key, uint64_t& tag) {
    // The key after the last one asked, as in the frame before: no hash, and the next in line.
    const uint32_t next = cursor_;
    if (entries_[next].tag != 0 && same_key(entries_[next].key, key)) {
      cursor_ = (next + 1) & mask();
      return &renew(next);
    }
    tag = tag_of(key);
    const IndexSlot& in = index_[tag & (index_.size() - 1)];
    if (in.tag == static_cast<uint32_t>(tag >> 32)) {
      const uint32_t at = in.at;
      if (entries_[at].tag == tag && same_key(entries_[at].key, key)) {
        cursor_ = (at + 1) & mask();
        return &renew(at);
      }
    }
    return nullptr;
  }

  // An entry for the key over the oldest, its answer for the caller to fill; the index slot of
  // the one overwritten, if still its, fails the compare. `tag` from find, or 0.
  template <class Key>
  Entry& add(const Key& key, uint64_t tag) {
    if (tag == 0) tag = tag_of(key);
    Entry& e = entries_[head_];
    e.tag = tag;
    e.key = key;
    index_[tag & (index_.size() - 1)] = {head_, static_cast<uint32_t>(tag >> 32)};
    head_ = (head_ + 1) & mask();
    cursor_ = head_;
    return e;
  }

 private:
  // Slots in the index per entry in the ring.
  static constexpr size_t kIndexPerEntry = 2;

  // Where the entry of a hash is in the ring, with the hash's high half, which tells a stale or
  // other key's slot without reading its entry.
  struct IndexSlot {
    uint32_t at = 0;
    uint32_t tag = 0;
  };

  uint32_t mask() const { return static_cast<uint32_t>(entries_.size() - 1); }

  // The key's hash, never 0: four independent lanes, so that a miss does not wait on forty
  // multiplies in a row.
  template <class Key>
  static uint64_t tag_of(const Key& key) {
    static_assert(std::tuple_size_v<Key> % 4 == 0);
    uint64_t lane[4] = {1469598103934665603ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full,
                        0x165667b19e3779f9ull};
    for (size_t i = 0; i < key.size(); i += 4) {
      for (size_t k = 0; k < 4; ++k)
        lane[k] = (lane[k] ^ key[i + k]) * 1099511628211ull;
    }
    const uint64_t h = lane[0] ^ (lane[1] >> 7) ^ (lane[2] << 11) ^ (lane[3] >> 17);
    return (h ^ (h >> 29)) | 1;
  }

  // Makes the entry at that position the newest, kept from the head's overwriting: an entry the
  // head reaches within half a ring is copied to the head, so that the keys asked every frame
  // stay while new ones come and go; the ones after it follow it there in order.
  Entry& renew(uint32_t at) {
    if (((at - head_) & mask()) >= entries_.size() / 2) return entries_[at];
    Entry& e = entries_[head_];
    if (head_ != at) e = entries_[at];
    index_[e.tag & (index_.size() - 1)] = {head_, static_cast<uint32_t>(e.tag >> 32)};
    head_ = (head_ + 1) & mask();
    return e;
  }

  std::vector<Entry> entries_;
  std::vector<IndexSlot> index_;
  uint32_t head_ = 0;    // the next entry to be written: the oldest
  uint32_t cursor_ = 0;  // the entry after the one last asked for
};

}  // namespace fr

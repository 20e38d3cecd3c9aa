/*
 * Gives each object a slot and a generation, so that a holder of the pair can ask whether the
 * object lives without touching its memory. The first user of a slot gets generation 1, `kill`
 * makes it 2 and the next user gets 3, so the old pair no longer matches.
 */
#include "platform/object.h"

#include <vector>

namespace fr {
namespace {

// One table for the whole process: the game runs on one thread.
struct SlotTable {
  std::vector<uint32_t> generations;  // odd: live, even: free
  std::vector<uint32_t> free_slots;
};

SlotTable& table() {
  static SlotTable t;
  return t;
}

}  // namespace

Object::Object() {
  SlotTable& t = table();
  if (t.free_slots.empty()) {
    slot_ = static_cast<uint32_t>(t.generations.size());
    t.generations.push_back(1);
  } else {
    slot_ = t.free_slots.back();
    t.free_slots.pop_back();
    ++t.generations[slot_];
  }
  generation_ = t.generations[slot_];
}

Object::~Object() {
  kill();
  table().free_slots.push_back(slot_);
}

bool Object::alive() const { return alive(slot_, generation_); }

void Object::kill() {
  SlotTable& t = table();
  // The destructor kills again after an early kill; without this test the second increment would
  // make the slot odd, that is live.
  if (t.generations[slot_] == generation_) ++t.generations[slot_];
}

bool Object::alive(uint32_t slot, uint32_t generation) {
  const SlotTable& t = table();
  return slot < t.generations.size() && t.generations[slot] == generation;
}

}  // namespace fr

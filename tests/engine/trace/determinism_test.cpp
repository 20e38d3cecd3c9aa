#include <gtest/gtest.h>

#include <string>

#include "engine/trace/state_hash.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

// Scatters its object with the world's one random source, every frame.
class Wanderer : public Behaviour {
 public:
  void update() override {
    Vec3 step(world().random().range(-1.0f, 1.0f), 0, world().random().range(-1.0f, 1.0f));
    transform().translate(step * world().time().delta_time, true);
  }
};

std::string scene() {
  return R"({"objects": [{"name": "A", "components": [{"type": "Wanderer"}]},
                         {"name": "B", "components": [{"type": "Wanderer"}]}]})";
}

uint64_t run(uint64_t seed) {
  test::TestWorld w(seed);
  w.load(scene());
  w.step(300);
  return state_hash(*w);
}

TEST(Determinism, SameSceneSeedAndInputGiveTheSameState) {
  register_type<Wanderer>("Wanderer");
  uint64_t first = run(7);
  EXPECT_EQ(first, run(7));
  EXPECT_NE(first, run(8));
}

}  // namespace
}  // namespace fr

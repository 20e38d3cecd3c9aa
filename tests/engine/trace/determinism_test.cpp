/*
 * Steps a scene for 300 frames in a fresh world, folds the end state into one 64-bit hash and
 * compares the hashes of separate runs. One test uses two objects that move at random and varies
 * the seed. The other replays scripted input in the city scene with one seed.
 */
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
  // Without this check, a scene that never drew from the random source would pass the comparison
  // above and prove little.
  EXPECT_NE(first, run(8));
}

// The city with the player walking, sprinting and jumping through the same scripted input.
uint64_t run_city(uint64_t seed) {
  test::TestWorld w(seed);
  w->scene_loader(*w, "city");
  w.feed_every_frame([&w](Input& in) {
    const uint64_t f = w->time().frame_count;
    in.set_virtual_axis("Vertical", f > 10 ? 1.0f : 0.0f);
    in.set_virtual_axis("Horizontal", f > 120 && f < 160 ? 0.5f : 0.0f);
    in.set_virtual_button("Run", f > 60);
    if (f == 200) in.press_virtual_button("Jump");
  });
  GameObject* player = w->find("Player");
  // ASSERT_NE returns from a void function only, so it cannot stand here; the null checks on
  // player take its place.
  EXPECT_NE(player, nullptr);
  const Vec3 start = player ? player->transform().position() : Vec3(0);
  w.step(300);
  if (player) {
    EXPECT_GT(distance(player->transform().position(), start), 5.0f) << "the run went nowhere";
  }
  return state_hash(*w);
}

TEST(Determinism, TheCityPlaysTheSameTwice) {
  EXPECT_EQ(run_city(3), run_city(3));
}

}  // namespace
}  // namespace fr

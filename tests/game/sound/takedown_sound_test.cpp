// A takedown is heard: the player's grab and blow (the takedown state is entered at the press
// and again once the player stands behind the guard), then the guard's body meeting the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/sound.h"
#include "tests/game/guards/guard_world.h"
#include "tests/game/player/player_world.h"

namespace game::test {
namespace {

TEST(TakedownSound, TheGrabAndBlowAreHeardThenTheGuardsFall) {
  PlayerWorld t(level_box("Ground", {-20, -1, -20}, {20, 0, 20}, "Ground") + "," +
                    guard("Guard", {0, 0, 1.2f}, 0),
                {0, 0, 0});
  t.step(3);
  t.press("Fight");
  // Each sound as it starts to be heard, in order. The one-shot sources are told apart by
  // handles, which go null with their source: a new source may take a freed one's memory.
  std::vector<std::string> heard;
  std::vector<fr::Ref<fr::AudioSource>> counted;
  for (int i = 0; i < 150; ++i) {
    t.step();
    for (fr::Transform* c : t.camera->transform().children()) {
      auto* s = c->object().get_component<fr::AudioSource>();
      if (!s) continue;
      const bool known = std::find(counted.begin(), counted.end(), s) != counted.end();
      if (!known && s->is_playing() && !s->is_delayed()) {
        counted.push_back(s);
        heard.push_back(s->clip()->name());
      }
    }
  }
  ASSERT_EQ(heard.size(), 3u) << ::testing::PrintToString(heard);
  EXPECT_EQ(heard[0].rfind("takedown_hit_", 0), 0u) << heard[0];
  EXPECT_EQ(heard[1].rfind("takedown_hit_", 0), 0u) << heard[1];
  EXPECT_EQ(heard[2].rfind("impact_thud_", 0), 0u) << heard[2];
}

}  // namespace
}  // namespace game::test

/*
 * Checks that the minimap camera hangs 50 above the player, looks straight down and turns its top
 * towards the rig's yaw at no more than 200 degrees per second. The fixture loads a bare scene in
 * which a test moves the player and the rig by hand, steps the world and compares the map's
 * transform with theirs. The last test loads the city, where player and rig move by themselves,
 * and makes the same comparison after each frame.
 */
#include "game/camera/minimap_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/game_types.h"
#include "platform/input.h"

#include "platform/math.h"
#include "tests/game/camera/camera_test_support.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

// The rig starts pitched by 20 degrees, so a map that copied its whole rotation would fail the
// straight-down checks.
struct MinimapFixture : ::testing::Test {
  fr::test::TestWorld w;
  fr::GameObject* player = nullptr;
  fr::GameObject* rig = nullptr;
  fr::GameObject* map = nullptr;

  void SetUp() override {
    camera_test::register_types();
    w.load(R"({"objects": [
      {"name": "Player", "position": [3, 1, -2]},
      {"name": "Rig", "rotation": [20, 0, 0]},
      {"name": "Minimap", "components": [{"type": "MinimapCamera", "player": "Player",
                                          "playerCamera": "Rig"}]}
    ]})");
    player = w->find("Player");
    rig = w->find("Rig");
    map = w->find("Minimap");
  }
  // How far the map is turned from looking straight down with the top towards `heading`.
  float off_heading(float heading) const {
    // The angle has no sign and also grows with tilt or roll, so a value near 0 proves both the
    // downward look and the heading.
    return fr::angle(map->transform().rotation(), fr::euler(90, heading, 0));
  }
};

TEST_F(MinimapFixture, HangsStraightAboveThePlayerEveryFrame) {
  for (int i = 0; i < 30; ++i) {
    player->transform().set_position(fr::Vec3(3 + i * 0.7f, 1 + i * 0.1f, -2 - i * 1.3f));
    w.step();
    EXPECT_EQ(map->transform().position(), player->transform().position() + fr::Vec3(0, 50, 0));
  }
  player->transform().set_position(fr::Vec3(-400, 7, 900));  // a teleport is followed at once
  w.step();
  EXPECT_EQ(map->transform().position(), fr::Vec3(-400, 57, 900));
}

TEST_F(MinimapFixture, LooksStraightDownAlongTheCamerasYawOnly) {
  w.run_for(1);
  EXPECT_NEAR(off_heading(0), 0, 1e-2);
  EXPECT_NEAR(fr::dot(map->transform().forward(), fr::vec3::down), 1, 1e-4);
}

TEST_F(MinimapFixture, TurnsAtMostTwoHundredDegreesPerSecond) {
  w.run_for(1);
  rig->transform().set_euler_angles(fr::Vec3(20, 170, 0));
  w.step();
  EXPECT_NEAR(off_heading(170), 170 - 200 * fr::test::kDt, 1e-2);
  // With the step before, 30 frames have passed since the rig turned. The full 170 degrees take
  // 170 / 200 = 0.85 s, which the 60 frames up to the last check cover.
  w.step(29);
  EXPECT_NEAR(off_heading(170), 170 - 200 * 30 * fr::test::kDt, 5e-2);
  w.step(30);
  EXPECT_NEAR(off_heading(170), 0, 1e-2);
}

TEST_F(MinimapFixture, TurnsAtTheSamePaceWhateverTheTimeScale) {
  for (float scale : {0.1f, 0.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    // The world carries over from the previous scale, so the map is first brought back to heading
    // 0 at normal speed.
    w->time().time_scale = 1;
    rig->transform().set_euler_angles(fr::Vec3(20, 0, 0));
    w.run_for(2);
    ASSERT_NEAR(off_heading(0), 0, 1e-2);
    w->time().time_scale = scale;
    rig->transform().set_euler_angles(fr::Vec3(20, 90, 0));
    w.step(6);
    // The frame time is not multiplied by the scale: even at scale 0 the map has to turn.
    EXPECT_NEAR(off_heading(90), 90 - 200 * 6 * fr::test::kDt, 1e-2);
  }
}

// In the city the player moves by root motion in the animation update and the rig turns late:
// the map, following late after the rig, shows where the player is and where the camera looks
// in the frame itself.
TEST(MinimapInTheCity, NeverLagsThePlayerOrTheCamerasHeading) {
  fr::register_game_types();
  fr::test::TestWorld w;
  w->scene_loader(*w, "city");
  w.run_for(1);  // past the camera's opening glide
  fr::GameObject* player = w->find("Player");
  fr::GameObject* rig = w->find("CameraRig");
  fr::GameObject* map = w->find("MinimapCamera");
  ASSERT_TRUE(player && rig && map);
  w->input().set_virtual_axis("Vertical", 1);
  // The movement is small on purpose: a rig turning faster than the map's 200 degrees per second
  // would leave the map behind.
  w.feed_every_frame([](fr::Input& in) { in.add_mouse_delta({1, 0}); });
  float moved = 0, turned = 0;
  fr::Vec3 lastPosition = player->transform().position();
  float lastYaw = rig->transform().euler_angles().y;
  for (int i = 0; i < 90; ++i) {
    w.step();
    const fr::Vec3 p = player->transform().position();
    EXPECT_EQ(map->transform().position(), p + fr::Vec3(0, 50, 0)) << "frame " << i;
    const float yaw = rig->transform().euler_angles().y;
    EXPECT_LT(fr::angle(map->transform().rotation(), fr::euler(90, yaw, 0)), 1e-2f)
        << "frame " << i;
    moved += fr::distance(p, lastPosition);
    // The signed shortest difference keeps a wrap small: from 359 to 1 counts as 2 degrees, not
    // 358.
    turned += std::fabs(fr::delta_angle(lastYaw, yaw));
    lastPosition = p;
    lastYaw = yaw;
  }
  // Without these two checks a player and a rig that stood still would pass the loop.
  EXPECT_GT(moved, 1) << "the player jogged";
  EXPECT_GT(turned, 10) << "the camera turned";
}

}  // namespace
}  // namespace game

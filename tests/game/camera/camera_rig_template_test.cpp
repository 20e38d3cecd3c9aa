// The camera rig, overlay and minimap templates as a level places them.
#include <gtest/gtest.h>

#include <string>

#include "game/camera/minimap_camera.h"
#include "game/camera/player_camera.h"
#include "game/camera/player_camera_fix.h"
#include "game/game_types.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/game/camera/camera_test_support.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using fr::test::field;

// A stand-in player at the origin facing +Z, a building `wall` behind it (its face that far
// behind the player's back; none when 0), and the three camera templates wired to it.
std::string Level(float wall) {
  std::string building;
  if (wall > 0) {
    building = R"({"name": "Building", "position": [0, 5, )" + std::to_string(-wall - 5) +
               R"(], "components": [{"type": "BoxCollider", "size": [20, 10, 10]}]},)";
  }
  return R"({"objects": [
    {"name": "Player", "tag": "Player", "layer": "Player", "components": [
      {"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8},
      {"type": "Animator", "controller": "anim/player.json"},
      {"type": "PlayerController", "enabled": false}]},
    )" + building +
         R"(
    {"template": "templates/hud.json"},
    {"template": "templates/camera_rig.json", "position": [0, 3, -6], "overrides": {
      "PlayerCamera.target": "Player",
      "PlayerCamera.upperBar": "HUD/UpperBarHolder/UpperBar",
      "PlayerCamera.downBar": "HUD/DownBarHolder/DownBar",
      "PlayerCamera.fader": "HUD/Fader"}},
    {"template": "templates/minimap_camera.json", "overrides": {
      "MinimapCamera.player": "Player", "MinimapCamera.playerCamera": "CameraRig"}}
  ]})";
}

struct RigTemplate : ::testing::Test {
  fr::test::TestWorld w;
  void SetUp() override { camera_test::register_types(); }
  PlayerCamera* camera() { return w->find("CameraRig")->get_component<PlayerCamera>(); }
  fr::Transform& view() { return w->main_camera()->transform(); }
};

TEST_F(RigTemplate, HangsBehindThePlayersShoulderAtHeadHeight) {
  w.load(Level(0));
  w.run_for(3);
  PlayerCamera* cam = camera();
  EXPECT_EQ(w->main_camera(), w->find("Main Camera"));
  EXPECT_EQ(field<fr::Ref<fr::Camera>>(*cam, "cam").get(),
            w->find("Main Camera")->get_component<fr::Camera>());
  EXPECT_NE(field<fr::Ref<fr::Animator>>(*cam, "camAnim").get(), nullptr);
  const fr::Vec3 p = view().position();
  EXPECT_GT(p.x, 0.2f);  // over the right shoulder
  EXPECT_LT(p.x, 1.5f);
  EXPECT_GT(p.y, 1.3f);
  EXPECT_LT(p.y, 2.3f);
  EXPECT_LT(p.z, -2);  // a few metres behind
  EXPECT_GT(p.z, -4);
  EXPECT_NEAR(fr::dot(view().forward(), fr::vec3::forward), 1, 1e-3);
  EXPECT_NEAR(w->find("Main Camera")->get_component<fr::Camera>()->field_of_view, 55, 0.5f);
}

TEST_F(RigTemplate, BackedAgainstABuildingTheCameraStaysOnThePlayersSide) {
  w.load(Level(0.5f));  // the wall face at z = -0.5
  w.run_for(3);
  const fr::Transform& rig = w->find("CameraRig")->transform();
  auto* fix = w->find("CameraRig")->get_component<PlayerCameraFix>();
  // The rig stops one near-clip distance in front of the wall; the camera may go no nearer to
  // the pivot than the closest distance, and the near plane still lies in front of the wall, so
  // nothing of the wall is drawn over the player.
  const float nearClip = w->find("Main Camera")->get_component<fr::Camera>()->near_clip_plane;
  EXPECT_NEAR(rig.position().z, -0.5f + nearClip, 1e-3);
  EXPECT_TRUE(fix->protecting());
  EXPECT_NEAR(-view().local_position().z, fix->closestDistance, 1e-3);
  const fr::Vec3 nearPlane = view().position() + view().forward() * nearClip;
  EXPECT_GT(nearPlane.z, -0.5f);
  EXPECT_LT(nearPlane.z, 0);  // and the player is in front of it
}

TEST_F(RigTemplate, OverlayBarsFaderAndMinimapArePlacedAndWired) {
  w.load(Level(0));
  w.run_for(1);
  PlayerCamera* cam = camera();
  ASSERT_TRUE(cam->upperBar && cam->downBar && cam->fader);
  EXPECT_EQ(cam->upperBar->anchored_position, fr::Vec2(0, 30));
  EXPECT_EQ(cam->downBar->anchored_position, fr::Vec2(0, -30));
  EXPECT_EQ(cam->fader->alpha, 0);
  EXPECT_FALSE(cam->fader->blocks_raycasts);
  cam->CinematicMode(true, 6);
  cam->FadeScreen(true, 10);
  w.run_for(2);
  EXPECT_NEAR(cam->upperBar->anchored_position.y, -18, 1e-3);
  EXPECT_NEAR(cam->downBar->anchored_position.y, 18, 1e-3);
  EXPECT_TRUE(cam->fader->blocks_raycasts);
  // The bars show part of their height at the screen edges when shown, none when hidden.
  fr::Vec2 corners[4];
  cam->upperBar->screen_corners(corners);
  EXPECT_LT(corners[0].y, w->input().screen_size().y);
  cam->CinematicMode(false, 6);
  w.run_for(2);
  cam->upperBar->screen_corners(corners);
  EXPECT_GE(corners[0].y, w->input().screen_size().y - 0.5f);
  cam->downBar->screen_corners(corners);
  EXPECT_LE(corners[1].y, 0.5f);

  fr::GameObject* map = w->find("MinimapCamera");
  const auto* mapCamera = map->get_component<fr::Camera>();
  const auto* mapImage = w->find_path("HUD/Minimap")->get_component<fr::Image>();
  ASSERT_NE(mapCamera, nullptr);
  ASSERT_NE(mapImage, nullptr);
  EXPECT_EQ(mapImage->render_texture, mapCamera->target_texture);
  EXPECT_FALSE(mapCamera->target_texture.empty());
  EXPECT_EQ(map->transform().position(), fr::Vec3(0, 50, 0));
}

}  // namespace
}  // namespace game

TEST(CityCamera, TheRigFollowsThePlayerThroughTheCity) {
  fr::register_game_types();
  fr::test::TestWorld w;
  w->scene_loader(*w, "city");
  w.run_for(2);
  fr::GameObject* rig = w->find("CameraRig");
  ASSERT_NE(rig, nullptr);
  ASSERT_NE(w->main_camera(), nullptr);
  EXPECT_TRUE(w->main_camera()->transform().is_child_of(rig->transform()));
  EXPECT_EQ(w->find_all_with_tag("MainCamera").size(), 1u);
  const fr::Vec3 player = w->find("Player")->transform().position();
  const float distance = fr::distance(w->main_camera()->transform().position(), player);
  EXPECT_GT(distance, 1);
  EXPECT_LT(distance, 5);
  EXPECT_EQ(w->find("MinimapCamera")->transform().position(), player + fr::Vec3(0, 50, 0));
  EXPECT_NE(w->find_path("HUD/Minimap"), nullptr);
}

// The camera rig, overlay and minimap templates as a level places them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// A stand-in player at the origin facing +Z, the given building (JSON of one object followed by
// a comma, or nothing), and the three camera templates wired to it.
std::string Level(const std::string& building) {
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

// A building 20 wide, 10 high and 10 deep beside the player.
struct Building {
  fr::Vec3 centre, size;
  fr::Vec3 min() const { return centre - size * 0.5f; }
  fr::Vec3 max() const { return centre + size * 0.5f; }
  std::string Json() const {
    auto v = [](fr::Vec3 a) {
      return "[" + std::to_string(a.x) + ", " + std::to_string(a.y) + ", " + std::to_string(a.z) +
             "]";
    };
    return R"({"name": "Building", "position": )" + v(centre) +
           R"(, "components": [{"type": "BoxCollider", "size": )" + v(size) + "}]},";
  }
};

// Its face that far behind the player's back.
Building Behind(float face) {
  return {{0, 5, -face - 5}, {20, 10, 10}};
}
// Its face that far to the player's right (or left, for a negative distance).
Building Beside(float face) {
  const float side = face > 0 ? 1.0f : -1.0f;
  return {{face + side * 5, 5, 0}, {10, 10, 20}};
}

struct RigTemplate : ::testing::Test {
  fr::test::TestWorld w;
  void SetUp() override { camera_test::register_types(); }
  PlayerCamera* camera() { return w->find("CameraRig")->get_component<PlayerCamera>(); }
  fr::Transform& view() { return w->main_camera()->transform(); }
};

TEST_F(RigTemplate, HangsBehindThePlayersShoulderAtHeadHeight) {
  w.load(Level(""));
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
  const Building building = Behind(0.5f);  // the wall face at z = -0.5
  w.load(Level(building.Json()));
  w.run_for(3);
  const fr::Transform& rig = w->find("CameraRig")->transform();
  auto* fix = w->find("CameraRig")->get_component<PlayerCameraFix>();
  const auto* cam = w->find("Main Camera")->get_component<fr::Camera>();
  const auto nearPlane = camera_test::NearPlane(*cam, camera_test::Aspect(*w));
  const float reach = fr::distance(nearPlane[0], nearPlane[4]);
  // The rig keeps as far from the wall as the near plane reaches; the camera comes in nearer to
  // it than the closest distance, since the wall leaves no more room, and the whole near plane
  // still lies in front of the wall, so nothing of the wall is drawn over the player.
  EXPECT_GE(rig.position().z, -0.5f + reach);
  EXPECT_LT(rig.position().z, -0.5f + reach + 0.05f);
  EXPECT_TRUE(fix->protecting());
  EXPECT_LT(-view().local_position().z, fix->closestDistance);
  for (const fr::Vec3& p : nearPlane) {
    EXPECT_GT(p.z, -0.5f);
    EXPECT_LT(p.z, 0);  // and the player is in front of it
  }
}

// A wall nearer to the head than the near plane reaches (a beam just over it, or here a wall at
// its back) would not stop a sphere that starts inside it: the rig then keeps to the line cast
// and stays on the player's side of it.
TEST_F(RigTemplate, AWallAtTheHeadStillHoldsTheRigOnThePlayersSide) {
  w.load(Level(Behind(0.2f).Json()));
  w.run_for(3);
  EXPECT_GT(w->find("CameraRig")->transform().position().z, -0.2f);
}

// With a wall on the player's right, the side the rig hangs over, the rig slides along the wall
// on its way out from the head: it keeps its distance behind the player and stays as far from
// the wall as the near plane reaches.
TEST_F(RigTemplate, BesideAWallTheRigKeepsItsDistanceBehindThePlayer) {
  const float face = 0.35f;
  w.load(Level(Beside(face).Json()));
  w.run_for(3);
  const fr::Vec3 rig = w->find("CameraRig")->transform().position();
  const auto* cam = w->find("Main Camera")->get_component<fr::Camera>();
  const auto nearPlane = camera_test::NearPlane(*cam, camera_test::Aspect(*w));
  const float reach = fr::distance(nearPlane[0], nearPlane[4]);
  ASSERT_GT(camera()->normalOffset.x, face - reach);  // the free spot is too near the wall
  EXPECT_NEAR(rig.z, -camera()->normalOffset.z + cam->near_clip_plane, 0.01f);
  EXPECT_GE(face - rig.x, reach);
  EXPECT_LT(face - rig.x, reach + 0.05f);
}

// Walls, a corner and a low ceiling round the player while the camera turns round one and a
// half times at 240 degrees a second (the turn passes through every heading while it moves),
// level and looking down: in no frame does a corner of the near plane (nor its centre, nor the
// camera) come into a wall, and the camera never jumps. Near walls it hangs nearer the player's
// head than in the open, so the turn moves it less there; the easing that pulls it in as a wall
// comes behind it adds to that, but no frame moves it half as far again as a frame of the turn
// in the open does (a wall that snaps it in moves it three times as far). The player stands with
// its capsule against the walls.
TEST_F(RigTemplate, TurningBesideAWallNoCornerOfTheNearPlaneEntersIt) {
  constexpr float kEasedStep = 1.5f;
  const float touching = 0.3f + 0.05f;
  // A slab 0.3 m over the player's head.
  const Building ceiling{{0, 2.05f + 0.5f, 0}, {20, 1, 20}};
  const struct {
    const char* name;
    std::vector<Building> buildings;
  } walls[] = {{"open", {}},
               {"right", {Beside(touching)}},
               {"left", {Beside(-touching)}},
               {"behind", {Behind(touching)}},
               {"corner behind and right", {Behind(touching), Beside(touching)}},
               {"corner behind and left", {Behind(touching), Beside(-touching)}},
               {"low ceiling", {ceiling}},
               {"low ceiling, back to a wall", {ceiling, Behind(touching)}}};
  float openStep = 0;  // the most the camera moves in one frame turning in the open
  for (const auto& wall : walls) {
    for (float pitch : {0.0f, 30.0f}) {
      SCOPED_TRACE(testing::Message() << wall.name << ", pitch " << pitch);
      std::string json;
      for (const Building& b : wall.buildings)
        json += b.Json();
      fr::test::TestWorld tw;
      tw.load(Level(json));
      auto* rig = tw->find("CameraRig")->get_component<PlayerCamera>();
      const auto* cam = tw->find("Main Camera")->get_component<fr::Camera>();
      rig->pitch = pitch;
      tw.run_for(2);
      float nearest = 1e9f, eye = 1e9f, step = 0;
      fr::Vec3 last = cam->transform().position();
      for (int frame = 0; frame < 165; ++frame) {
        if (frame < 135) rig->yaw += 4;
        tw.step();
        const fr::Vec3 at = cam->transform().position();
        step = std::max(step, fr::distance(at, last));
        last = at;
        for (const Building& b : wall.buildings) {
          for (const fr::Vec3& p : camera_test::NearPlane(*cam, camera_test::Aspect(*tw)))
            nearest = std::min(nearest, camera_test::Gap(p, b.min(), b.max()));
          eye = std::min(eye, camera_test::Gap(at, b.min(), b.max()));
        }
      }
      EXPECT_GT(nearest, 0) << "the near plane went into the wall";
      EXPECT_GT(eye, -1e-3f) << "the camera went into the wall";
      EXPECT_GT(rig->yaw, 539);
      if (wall.buildings.empty())
        openStep = std::max(openStep, step);
      else
        EXPECT_LE(step, kEasedStep * openStep) << "the camera jumped";
    }
  }
}

TEST_F(RigTemplate, OverlayBarsFaderAndMinimapArePlacedAndWired) {
  w.load(Level(""));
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

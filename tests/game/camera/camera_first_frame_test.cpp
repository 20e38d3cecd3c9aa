// The city's first picture without the intro: the camera is where it settles from the first
// frame on, behind the runner at its offset, not swooping in from where the scene put the rig.
#include <gtest/gtest.h>

#include "platform/world.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

TEST(CameraFirstFrame, TheFirstPictureIsTheSettledOne) {
  fr::test::TestWorld w;
  w->scene_loader(*w, "city");
  const fr::GameObject* player = w->find("Player");
  ASSERT_NE(player, nullptr);
  // The camera as the runner sees it: its place relative to the runner.
  auto view = [&] {
    return w->main_camera()->transform().position() - player->transform().position();
  };
  w.step(1);
  const fr::Vec3 first = view();
  for (int frame = 2; frame <= 60; ++frame) {
    w.step(1);
    EXPECT_GT(fr::length(view()), 1.0f) << "inside the runner at frame " << frame;
  }
  const fr::Vec3 settled = view();
  EXPECT_LT(fr::distance(first, settled), 0.05f)
      << "first frame at " << first.x << ", " << first.y << ", " << first.z << " against "
      << settled.x << ", " << settled.y << ", " << settled.z;
}

}  // namespace
}  // namespace game

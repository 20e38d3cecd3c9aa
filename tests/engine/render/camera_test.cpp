#include <gtest/gtest.h>

#include <cmath>

#include "platform/render.h"
#include "tests/engine/render/render_fixture.h"

namespace fr {
namespace {

struct ScreenCase {
  const char* name;
  float aspect;  // width / height
};

// The camera's field of view spans the screen's shorter side: a point seen at half the field of
// view off the camera's axis, towards that side, lies on the screen's edge; towards the longer
// side it lies inside.
class CameraFieldOfView : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CameraFieldOfView, SpansTheShorterSideOfTheScreen) {
  test::RenderWorld w;
  Camera& cam = w->create_object("Main Camera").add_component<Camera>();
  cam.field_of_view = 60;
  const float aspect = GetParam().aspect;
  const float off = std::tan(30 * kDeg2Rad) * 10;
  const Vec3 up = cam.world_to_viewport_point({0, off, 10}, aspect);
  const Vec3 right = cam.world_to_viewport_point({off, 0, 10}, aspect);
  const bool upright = aspect < 1;
  EXPECT_NEAR(upright ? right.x : up.y, 1.0f, 1e-4f);
  if (aspect != 1) {
    EXPECT_LT(upright ? up.y : right.x, 0.999f);
  }
  EXPECT_NEAR(right.z, 10, 1e-4f);
  // The vertical angle the camera reports is the one its projection draws (the shadows and the
  // camera rig's near plane read it).
  const float half_height = std::tan(cam.vertical_fov(aspect) / 2) * 10;
  EXPECT_NEAR(cam.world_to_viewport_point({0, half_height, 10}, aspect).y, 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CameraFieldOfView,
                         ::testing::Values(ScreenCase{"wide_21_9", 21.0f / 9},
                                           ScreenCase{"landscape_16_9", 16.0f / 9},
                                           ScreenCase{"landscape_4_3", 4.0f / 3},
                                           ScreenCase{"square", 1},
                                           ScreenCase{"upright_9_16", 9.0f / 16},
                                           ScreenCase{"upright_phone", 1080.0f / 2340}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace fr

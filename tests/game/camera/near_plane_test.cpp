#include "game/camera/near_plane.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace game {
namespace {

// The clip protection's radius reaches exactly the near plane's corners as the camera draws
// them, on landscape and upright screens alike (where the field of view spans the width).
TEST(NearPlane, TheHalfDiagonalReachesTheDrawnCorners) {
  fr::test::TestWorld w;
  fr::Camera& cam = w->create_object("Cam").add_component<fr::Camera>();
  cam.field_of_view = 62;
  cam.near_clip_plane = 0.25f;
  for (const float aspect : {21.0f / 9, 16.0f / 9, 1.0f, 9.0f / 16, 1080.0f / 2340}) {
    const fr::Vec4 corner = glm::inverse(cam.projection_matrix(aspect)) * fr::Vec4(1, 1, -1, 1);
    const fr::Vec3 at = fr::Vec3(corner) / corner.w;
    EXPECT_NEAR(-at.z, cam.near_clip_plane, 1e-4f) << aspect;
    EXPECT_NEAR(NearPlaneHalfDiagonal(cam, aspect), glm::length(fr::Vec2(at.x, at.y)), 1e-4f)
        << aspect;
  }
}

}  // namespace
}  // namespace game

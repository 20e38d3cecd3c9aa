#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/trace/watch.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "tests/support/test_world.h"

namespace fr::test {
namespace {

TEST(Watch, TracesTheEnabledFlagOfAnyComponent) {
  TestWorld w;
  GameObject& crate = w->create_object("Crate");
  BoxCollider& box = crate.add_component<BoxCollider>();
  w.step();
  WatchReader enabled = resolve_watch(*w, "Crate:BoxCollider.enabled");
  EXPECT_EQ(enabled(), true);
  box.set_enabled(false);
  EXPECT_EQ(enabled(), false);
  w->destroy(crate);
  EXPECT_EQ(enabled(), nullptr);
  EXPECT_THROW(resolve_watch(*w, "Crate:BoxCollider.enabled"), std::runtime_error);
}

// A camera's drawn size: the render resolution, which follows the screen's shape, for the screen's
// camera; the texture's size for one that draws into a texture.
TEST(Watch, TracesTheSizeACameraIsDrawnAt) {
  TestWorld w;
  w->input().set_screen_size({1280, 720});
  GameObject& eye = w->create_object("Eye");
  eye.add_component<Camera>();
  GameObject& map = w->create_object("Map");
  map.add_component<Camera>().target_texture = "minimap";
  w.step();
  WatchReader screen = resolve_watch(*w, "Eye:view.size");
  WatchReader texture = resolve_watch(*w, "Map:view.size");
  EXPECT_EQ(screen(), nlohmann::json::parse("[1280, 720]"));
  EXPECT_EQ(texture(), nlohmann::json::parse("[512.0, 512.0]"));
  w->renderer().set_render_scale(0.5f);
  w->input().set_screen_size({720, 1280});
  EXPECT_EQ(screen(), nlohmann::json::parse("[360, 640]"));
  w->destroy(eye);
  EXPECT_EQ(screen(), nullptr);
  EXPECT_THROW(resolve_watch(*w, "Map:view.width"), std::runtime_error);
}

}  // namespace
}  // namespace fr::test

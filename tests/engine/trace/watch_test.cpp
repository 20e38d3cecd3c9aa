/*
 * Each test resolves a watch string against a live world into a reader, then changes the world and
 * calls the same reader again, so the values must follow the world and not the moment of
 * resolving. The world is stepped once after the objects are built and before the first watch is
 * resolved. Destroying the object leaves its reader callable but giving JSON null, while a path
 * that cannot be resolved throws at once.
 */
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
  // JSON numbers compare by value, so 1280 equals 1280.0 and the spelling of the literals does not
  // matter.
  EXPECT_EQ(screen(), nlohmann::json::parse("[1280, 720]"));
  EXPECT_EQ(texture(), nlohmann::json::parse("[512.0, 512.0]"));
  w->renderer().set_render_scale(0.5f);
  w->input().set_screen_size({720, 1280});
  // The reader resolved earlier sees both changes: half of 720 x 1280 is 360 x 640.
  EXPECT_EQ(screen(), nlohmann::json::parse("[360, 640]"));
  w->destroy(eye);
  EXPECT_EQ(screen(), nullptr);
  // Map and its camera still exist here, so it is the unknown field that is refused, not a missing
  // object.
  EXPECT_THROW(resolve_watch(*w, "Map:view.width"), std::runtime_error);
}

// A rigid body's velocity as it is now, whole or one part of it: a crate falling off a ledge.
TEST(Watch, TracesARigidBodysVelocityWholeAndInParts) {
  TestWorld w;
  GameObject& crate = w->create_object("Crate");
  crate.transform().set_position({0, 5, 0});
  crate.add_component<BoxCollider>();
  crate.add_component<Rigidbody>();
  w->create_object("Wall").add_component<BoxCollider>();
  w.step();
  WatchReader velocity = resolve_watch(*w, "Crate:rigidbody.velocity");
  WatchReader down = resolve_watch(*w, "Crate:rigidbody.velocity.y");
  WatchReader across = resolve_watch(*w, "Crate:rigidbody.velocity.x");
  w.run_for(0.5f);
  // The expected value is read from the body itself; the bound below keeps the comparisons from
  // passing on a crate at rest.
  const float vy = crate.get_component<Rigidbody>()->velocity().y;
  ASSERT_LT(vy, -3) << "falling";
  EXPECT_FLOAT_EQ(down().get<float>(), vy);
  EXPECT_FLOAT_EQ(velocity()[1].get<float>(), vy);
  EXPECT_EQ(across().get<float>(), 0);
  // An unknown field, an unknown part, one letter too many, and an object that has a collider but
  // no Rigidbody.
  for (const char* bad : {"Crate:rigidbody.speed", "Crate:rigidbody.velocity.w",
                          "Crate:rigidbody.velocity.yy", "Wall:rigidbody.velocity"}) {
    EXPECT_THROW(resolve_watch(*w, bad), std::runtime_error) << bad;
  }
  w->destroy(crate);
  EXPECT_EQ(down(), nullptr);
}

}  // namespace
}  // namespace fr::test

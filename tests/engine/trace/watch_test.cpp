/*
 * Follows a collider's enabled flag through a reader resolved once from a text path.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/trace/watch.h"
#include "platform/physics.h"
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
  // The reader may outlive its object and then yields null, whereas resolving the same path afresh
  // throws.
  EXPECT_EQ(enabled(), nullptr);
  EXPECT_THROW(resolve_watch(*w, "Crate:BoxCollider.enabled"), std::runtime_error);
}

}  // namespace
}  // namespace fr::test

/*
 * Checks watch readers, the callables that resolve_watch makes from a path such as
 * "Hero:animator.param.go". One test resolves its readers once and calls them again as the
 * animator changes, so they must report present values, not those at resolving. The other expects
 * a bad path to throw while it is being resolved, before anything is read.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/trace/watch.h"
#include "tests/engine/animation/animation_world.h"

namespace fr::test {
namespace {

const char* kController = R"({
  "parameters": [{"name": "speed", "type": "float"}, {"name": "go", "type": "bool"}],
  "layers": [
    {"name": "Base", "default": "Idle", "states": [{"name": "Idle", "length": 1, "loop": true}]},
    {"name": "Action", "default": "Null", "states": [
      {"name": "Null", "tag": "Null", "length": 1, "loop": true},
      {"name": "Wave", "tag": "Emote", "length": 1}]}
  ]})";

TEST(AnimatorWatch, TracesStatesTagsAndParameters) {
  AnimationWorld w;
  Animator& a = w.character(w.controller(kController), "Hero");
  w.step();
  WatchReader current = resolve_watch(*w, "Hero:animator.1.current");
  WatchReader next = resolve_watch(*w, "Hero:animator.1.next");
  WatchReader next_tag = resolve_watch(*w, "Hero:animator.1.next_tag");
  WatchReader go = resolve_watch(*w, "Hero:animator.param.go");
  WatchReader speed = resolve_watch(*w, "Hero:animator.param.speed");
  EXPECT_EQ(current(), "Null");
  EXPECT_EQ(next(), nullptr);
  // The 0.5 s fade is still running after one step, so current stays "Null" while next already
  // gives "Wave".
  a.cross_fade("Wave", 0.5f, 1);
  a.set_bool("go", true);
  a.set_float("speed", 2);
  w.step();
  EXPECT_EQ(current(), "Null");
  EXPECT_EQ(next(), "Wave");
  EXPECT_EQ(next_tag(), "Emote");
  EXPECT_EQ(go(), true);
  EXPECT_EQ(speed(), 2.0);
  w->destroy(a.object());
  EXPECT_EQ(current(), nullptr);  // a gone character writes null
}

TEST(AnimatorWatch, AWatchThatNamesNothingIsAnError) {
  AnimationWorld w;
  w.character(w.controller(kController), "Hero");
  // The controller has layers 0 and 1, so 2 is out of range.
  for (const char* bad : {"Hero:animator.2.current", "Hero:animator.1.colour",
                          "Hero:animator.param.jump", "Hero:animator.x.current"}) {
    EXPECT_THROW(resolve_watch(*w, bad), std::runtime_error) << bad;
  }
}

}  // namespace
}  // namespace fr::test

// Scene changes by name at the end of a frame: the new scene is built apart from the old one, a
// scene that cannot be loaded leaves the current one playing, and the first frame of a new scene
// does not carry the time the load took.
#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

struct SceneChange : ::testing::Test {
  test::TestWorld w;
  void SetUp() override { w->asset_root = std::string(FREERUN_SOURCE_DIR) + "/tests/data"; }
};

TEST_F(SceneChange, SceneNamesAreKnownBeforeAnyLoad) {
  EXPECT_TRUE(w->has_scene("second"));
  EXPECT_FALSE(w->has_scene("nowhere"));
  EXPECT_FALSE(w->has_scene(""));
}

struct FailedLoad {
  const char* name;
  const char* scene;
  const char* says;
};

class SceneChangeFailure : public SceneChange, public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(SceneChangeFailure, KeepsTheCurrentSceneAndLogsTheError) {
  GameObject& old = w->create_object("Old");
  old.add_component<UiRect>();
  Ref<GameObject> ref(&old);
  w->set_scene_name("first");
  LogCapture log;
  w->load_scene(GetParam().scene);
  w.step();
  EXPECT_TRUE(ref) << "the current scene was cleared";
  EXPECT_TRUE(ref->active_in_hierarchy());
  EXPECT_EQ(w->scene_name(), "first");
  ASSERT_EQ(w->roots().size(), 1u);
  EXPECT_EQ(w->roots()[0], &old);
  EXPECT_EQ(w->find("Broken"), nullptr) << "nothing of the failed scene stays";
  EXPECT_EQ(log.count(LogLevel::error), 1);
  EXPECT_TRUE(log.contains(GetParam().scene));
  EXPECT_TRUE(log.contains(GetParam().says));
  w.step();  // and the game goes on
  EXPECT_TRUE(ref);
}

INSTANTIATE_TEST_SUITE_P(Loads, SceneChangeFailure,
                         ::testing::Values(FailedLoad{"missing_file", "nowhere", "cannot read"},
                                           FailedLoad{"bad_field", "broken", "anchorMinimum"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SceneChange, TheNewScenesReferencesFindItsOwnObjectsNotTheOldScenes) {
  GameObject& old_knob = w->create_object("Knob");
  old_knob.add_component<UiRect>();
  w->load_scene("stick");
  w.step();
  auto* stick = w->find("Stick")->get_component<Joystick>();
  ASSERT_NE(stick, nullptr);
  ASSERT_TRUE(stick->handle) << "the handle pointed at the old scene's knob";
  EXPECT_EQ(&stick->handle->object(), w->find("Knob"));
  EXPECT_EQ(w->roots().size(), 2u);
}

TEST_F(SceneChange, TheFirstFrameOfTheNewSceneCountsAtMostOnePhysicsStep) {
  w->load_scene("second");
  w.step();
  ASSERT_TRUE(w->scene_changed());
  const double before = w->time().time;
  w.step(1, 0.3f);  // the frame that measured the load
  EXPECT_FLOAT_EQ(static_cast<float>(w->time().time - before), w->time().fixed_delta_time);
  EXPECT_FALSE(w->scene_changed());
  const double later = w->time().time;
  w.step(1, 0.3f);
  EXPECT_FLOAT_EQ(static_cast<float>(w->time().time - later), 0.3f);
}

// A scene loaded on a fresh clock reads the clock of a run that started with it in every frame:
// the same game and real time, the physics steps in the same frames and the same frame count,
// whatever frames came before; loaded as usual, the clock goes on.
TEST_F(SceneChange, ASceneOnAFreshClockKeepsTheTimeOfARunThatStartedWithIt) {
  struct Clock {
    double time, unscaled, fixed;
    uint64_t frame;
    bool operator==(const Clock&) const = default;
  };
  auto read = [](const World& world) {
    const Time& t = world.time();
    return Clock{t.time, t.unscaled_time, t.fixed_time, t.frame_count};
  };
  test::TestWorld fresh;
  fresh->asset_root = w->asset_root;
  fresh->scene_loader(*fresh, "second");
  w.step(7, 0.0371f);  // a menu at a window's uneven frame times
  w->load_scene("second", World::SceneClock::restarts);
  w.step(1, 0.0371f);
  ASSERT_NE(w->find("Arrival"), nullptr);
  EXPECT_EQ(read(*w), read(*fresh));
  for (int f = 1; f <= 12; ++f) {
    w.step();
    fresh.step();
    EXPECT_EQ(read(*w), read(*fresh)) << "frame " << f;
  }
  w->load_scene("second");
  w.step();
  w.step();
  EXPECT_EQ(w->time().frame_count, 14u) << "the clock went on";
  EXPECT_NEAR(w->time().time, 14 * test::kDt, 1e-5);
}

}  // namespace
}  // namespace fr

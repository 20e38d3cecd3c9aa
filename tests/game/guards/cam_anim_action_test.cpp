// The camera hook of action states: the camera rig plays the named camera action.
#include <gtest/gtest.h>

#include <string>

#include "game/game_types.h"
#include "platform/animation.h"
#include "platform/log.h"
#include "tests/support/test_world.h"

namespace game::test {
namespace {

const char* kActor = R"({"layers": [{"name": "Base", "default": "Idle", "states": [
  {"name": "Idle", "length": 1, "loop": true},
  {"name": "Strike", "length": 1, "hooks": [{"type": "CamAnimAction", "animName": "Shake"}]},
  {"name": "Quiet", "length": 1, "hooks": [{"type": "CamAnimAction"}]}]}]})";

struct HookWorld {
  fr::test::TestWorld w;
  fr::Animator* actor = nullptr;
  fr::Animator* rig = nullptr;

  // With a rig, the main camera hangs below an object that plays the camera rig's controller.
  explicit HookWorld(bool withRig) {
    fr::register_game_types();
    w.load(withRig ? R"({"objects": [{"name": "Rig", "components": [
                         {"type": "Animator", "controller": "anim/camera_rig.json"}],
                       "children": [{"name": "Cam", "tag": "MainCamera"}]}]})"
                   : R"({"objects": [{"name": "Cam", "tag": "MainCamera"}]})");
    fr::GameObject& o = w->create_object("Actor");
    actor = &o.add_component<fr::Animator>();
    actor->set_controller(&w->animation().load_controller("actor.json", kActor));
    if (withRig) rig = w->find("Rig")->get_component<fr::Animator>();
    w.step();
  }
  bool rigPlays(std::string_view state) {
    return rig->current_state(0).is_name(state) || rig->next_state(0).is_name(state);
  }
};

TEST(CamAnimAction, EnteringTheStateCrossFadesTheCameraRigToItsAction) {
  HookWorld h(true);
  fr::LogCapture log;
  h.actor->play("Strike");
  h.w.step(2);
  EXPECT_TRUE(h.rigPlays("Shake"));
  EXPECT_TRUE(log.lines().empty());
}

TEST(CamAnimAction, AnEmptyActionLeavesTheCameraAlone) {
  HookWorld h(true);
  fr::LogCapture log;
  h.actor->play("Quiet");
  h.w.step(2);
  EXPECT_TRUE(h.rigPlays("Idle"));
  EXPECT_FALSE(h.rig->next_state(0).valid);
  EXPECT_TRUE(log.lines().empty());
}

TEST(CamAnimAction, WithoutAnAnimatorAboveTheCameraItSaysSo) {
  HookWorld h(false);
  fr::LogCapture log;
  h.actor->play("Strike");
  h.w.step();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, fr::LogLevel::info);
  EXPECT_EQ(log.lines()[0].text, "Error while getting Animator on Camera");
}

}  // namespace
}  // namespace game::test

// The camera hook of action states: the camera rig plays the named camera action.
#include <gtest/gtest.h>

#include <string>

#include "game/game_types.h"
#include "game/hud/hud_control.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"
#include "platform/log.h"
#include "tests/support/test_world.h"

namespace game::test {
namespace {

// Plays states that carry a CamAnimAction hook and checks what reaches the camera rig's Animator,
// the HUD and the log. HookWorld loads the scene, gives the actor the controller below and runs
// one frame, so a test only plays a state by name, steps and looks at the results. Strike carries
// just an action, Hit just damage, StrikeHit both and Quiet neither, which lets each effect be
// checked apart from the other.
const char* kActor = R"({"layers": [{"name": "Base", "default": "Idle", "states": [
  {"name": "Idle", "length": 1, "loop": true},
  {"name": "Strike", "length": 1, "hooks": [{"type": "CamAnimAction", "animName": "Shake"}]},
  {"name": "Quiet", "length": 1, "hooks": [{"type": "CamAnimAction"}]},
  {"name": "Hit", "length": 1,
   "hooks": [{"type": "CamAnimAction", "damage": 0.3, "damageTime": 2}]},
  {"name": "StrikeHit", "length": 1,
   "hooks": [{"type": "CamAnimAction", "animName": "Shake", "damage": 0.3, "damageTime": 2}]}]}]})";

struct HookWorld {
  fr::test::TestWorld w;
  fr::Animator* actor = nullptr;
  fr::Animator* rig = nullptr;
  HUDControl* hud = nullptr;

  // With a rig, the main camera hangs below an object that plays the camera rig's controller.
  // The actor is the player (a PlayerController that finds the scene's HUD) or another
  // character, such as a guard, that plays the same controller.
  explicit HookWorld(bool withRig, bool player = false) {
    fr::register_game_types();
    w.load(withRig ? R"({"objects": [{"name": "Hud", "components": [{"type": "HUDControl"}]},
                       {"name": "Rig", "components": [
                         {"type": "Animator", "controller": "anim/camera_rig.json"}],
                       "children": [{"name": "Cam", "tag": "MainCamera"}]}]})"
                   : R"({"objects": [{"name": "Hud", "components": [{"type": "HUDControl"}]},
                       {"name": "Cam", "tag": "MainCamera"}]})");
    fr::GameObject& o = w->create_object("Actor");
    actor = &o.add_component<fr::Animator>();
    actor->set_controller(&w->animation().load_controller("actor.json", kActor));
    if (player) o.add_component<PlayerController>();
    if (withRig) rig = w->find("Rig")->get_component<fr::Animator>();
    hud = w->find("Hud")->get_component<HUDControl>();
    w.step();
  }
  bool rigPlays(std::string_view state) {
    return rig->current_state(0).is_name(state) || rig->next_state(0).is_name(state);
  }
};

TEST(CamAnimAction, EnteringTheStateCrossFadesTheCameraRigToItsAction) {
  HookWorld h(true);
  // Capturing starts after the world has been built and stepped, so only lines from the hook's
  // frames are counted.
  fr::LogCapture log;
  h.actor->play("Strike");
  // A cross-fade asked for in the first frame may reach the rig's states one frame later, hence
  // two steps.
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
  // Idle also counts as playing while a fade away from it runs; an invalid next state rules that
  // out.
  EXPECT_FALSE(h.rig->next_state(0).valid);
  EXPECT_TRUE(log.lines().empty());
}

// The blood on screen does not depend on the camera: a player's hit bleeds without a rig too.
TEST(CamAnimAction, WithoutAnAnimatorAboveTheCameraItSaysSoAndStillBleeds) {
  struct Case {
    const char* state;
    bool player;
    float blood;
  };
  for (const Case& c : {Case{"Strike", false, 0}, Case{"StrikeHit", true, 0.3f}}) {
    SCOPED_TRACE(c.state);
    HookWorld h(false, c.player);
    fr::LogCapture log;
    h.actor->play(c.state);
    h.w.step();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, fr::LogLevel::info);
    EXPECT_EQ(log.lines()[0].text, "Error while getting Animator on Camera");
    EXPECT_FLOAT_EQ(h.hud->damageValue, c.blood);
  }
}

TEST(CamAnimAction, DamagePutsBloodOnThePlayersScreen) {
  HookWorld h(true, true);
  h.actor->play("Hit");
  h.w.step();
  EXPECT_FLOAT_EQ(h.hud->damageValue, 0.3f);
  EXPECT_FLOAT_EQ(h.hud->damageTime, 2);
  h.w.step();
  EXPECT_TRUE(h.rigPlays("Idle")) << "no camera action without a name";
}

TEST(CamAnimAction, OnACharacterWithoutAPlayerTheDamageIsSkipped) {
  HookWorld h(true);
  h.actor->play("StrikeHit");
  h.w.step(2);
  EXPECT_TRUE(h.rigPlays("Shake")) << "the camera still plays its action";
  // The HUD is in this scene and the state carries 0.3 damage, so a value of 0 shows that the hook
  // did not pass it on.
  EXPECT_EQ(h.hud->damageValue, 0);
}

}  // namespace
}  // namespace game::test

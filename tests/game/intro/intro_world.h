// A small piece of the city for the intro: ground, the player, the camera rig with its overlay
// and the HUD with the on-screen controls, and the intro template itself (wall, spray can, reference points,
// plane), placed as the city places them. The opening runs (it is not skipped).
#pragma once

#include <string>

#include "game/camera/player_camera.h"
#include "game/intro/player_intro.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "tests/support/test_world.h"

namespace game::test {

struct IntroWorld {
  fr::test::TestWorld w;
  PlayerIntro* intro = nullptr;
  PlayerController* pc = nullptr;
  PlayerCamera* cam = nullptr;
  fr::Animator* anim = nullptr;
  fr::Material* graffiti = nullptr;

  // Called between loading and the first frame, when the intro has not started yet.
  explicit IntroWorld(const std::function<void(IntroWorld&)>& before_start = {}) {
    w->app().skip_intro = false;
    w.load(R"({"objects": [
      {"name": "Ground", "position": [0, -0.1, 0], "scale": [80, 0.2, 80], "layer": "Ground",
       "components": [{"type": "BoxCollider"}]},
      {"template": "templates/player.json", "name": "Player", "position": [0, 0, 0],
       "overrides": {"PlayerController.ground": "Ground"}},
      {"template": "templates/hud.json", "overrides": {"HUDControl.pc": "Player"}},
      {"template": "templates/camera_rig.json", "position": [0, 2, -3], "overrides": {
        "PlayerCamera.target": "Player", "PlayerCamera.upperBar": "HUD/UpperBarHolder/UpperBar",
        "PlayerCamera.downBar": "HUD/DownBarHolder/DownBar", "PlayerCamera.fader": "HUD/Fader"}},
      {"template": "templates/intro.json", "overrides": {
        "PlayerIntro.MovableCam": "CameraRig/IntroHolder",
        "PlayerIntro.playerControlCanvas": "HUD/PlayerControls",
        "PlayerIntro.playHud": ["HUD/Minimap"],
        "SprayCan:BoneAttachment.figure": "Player"}}
    ]})");
    intro = w->find("Intro")->get_component<PlayerIntro>();
    pc = w->find("Player")->get_component<PlayerController>();
    cam = w->find("CameraRig")->get_component<PlayerCamera>();
    anim = w->find("Player")->get_component<fr::Animator>();
    graffiti = intro->grafitti;
    if (before_start) before_start(*this);
  }

  fr::World& world() { return *w; }
  fr::GameObject& object(const char* path) { return *w->find_path(path); }
  float slice() const { return graffiti->get_float("_SliceAmount"); }
  bool fading() { return fr::test::field<bool>(*intro, "grafittiFade"); }
  float revealSpeed() { return fr::test::field<float>(*intro, "grafittiTemp"); }
  bool over() { return fr::test::field<bool>(*intro, "introOver"); }
  std::string_view intro_state() const { return anim->current_state(intro->ActionLayer).name; }

  // Steps until done() holds, at most seconds of game time; false when it never did.
  template <class F>
  bool step_until(F done, float seconds = 20) {
    for (int i = 0; i < static_cast<int>(seconds / fr::test::kDt); ++i) {
      if (done()) return true;
      w.step();
    }
    return done();
  }
};

}  // namespace game::test

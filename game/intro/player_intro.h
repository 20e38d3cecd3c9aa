// The game scene's opening: the player sprays a graffiti while the camera flies two moves, the
// picture is revealed, the player turns away and drops the can, and control passes to the
// player; a plane crosses the sky some time later. Also puts the user's own picture (the first
// "*.png*" file in the data folder) on the graffiti, and shows the shadow-only object when
// shadows are on. A tap or a key skips the opening; `--skip-intro` starts without it.
#pragma once

#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/routines.h"
#include "platform/scene.h"

namespace fr {
class Animator;
class AudioSource;
class Material;
class ParticleSystem;
class Texture;
}  // namespace fr

namespace game {

class PlayerController;
class PlayerCamera;
class MoveObjectInTime;

class PlayerIntro : public fr::Behaviour {
 public:
  static void declare(fr::Fields<PlayerIntro>& f);

  void start() override;
  void update() override;
  std::string validate() const override;

  // The opening runs and has not handed control to the player yet.
  bool Playing() const { return !introOver && routine_running(introRoutine); }

 private:
  fr::Ref<PlayerController> pc;
  fr::Ref<fr::Animator> anim;
  fr::Ref<fr::GameObject> lastParent;

 public:
  int ActionLayer = 3;
  fr::Ref<fr::GameObject> MovableCam;
  fr::Ref<fr::GameObject> playerControlCanvas;
  // More of the HUD that belongs to play (the minimap), hidden with the controls: the cinematic
  // bars would cover it.
  std::vector<fr::Ref<fr::GameObject>> playHud;
  fr::Ref<fr::GameObject> shadowEq;
  fr::Ref<fr::GameObject> spray;
  std::vector<fr::Ref<fr::GameObject>> spray_pos;
  fr::Material* grafitti = nullptr;
  float grafittiStart = 2;
  fr::Vec2 grafittiParticles{0, 0};
  fr::Vec3 grafittiCamAnim{0, 0, 0};
  fr::Ref<fr::AudioSource> shakeSound;

 private:
  bool grafittiFade = false;
  float grafittiTemp = 0;

 public:
  std::string fileName;
  fr::Texture* defaultGrafitti = nullptr;
  fr::Ref<MoveObjectInTime> plane;
  fr::Ref<fr::GameObject> planeDestination;
  fr::Vec2 planeTime{5, 10};

 private:
  fr::Routine DoGrafittiIntro();
  fr::Routine DoGrafittiCamAnim();
  fr::Routine PlaneSequence();
  fr::Routine loadGrafitti();

  PlayerCamera* Camera() const;
  fr::Transform* SprayPos(size_t index) const;
  // The camera is handed back, facing along the final reference point.
  void EndCamAnim();
  // The camera holder goes back under its parent, on it, and stays there.
  void ReattachHolder();
  // The player at its spraying spot.
  void PlaceSprayer();
  void DropSpray();
  // Control goes back to the player; the plane's wait begins.
  void HandOver();
  // A tap or a key ends the opening at once, leaving the scene as its end would.
  void Skip();
  bool SkipPressed() const;
  // Until the first shot the screen stays covered, as the loading screen left it, so the first
  // picture is a composed one; the shot fades in.
  void Cover();
  void Uncover();
  void ShowPlayHud(bool show);

  fr::RoutineHandle introRoutine;
  fr::RoutineHandle camRoutine;
  bool introOver = false;
  bool camHandedBack = false;
  bool covered = false;  // the cover went up (it comes down at the first shot)
  fr::Ref<fr::ParticleSystem> sprayParticles;
  fr::Ref<fr::AudioSource> spraySound;
};

}  // namespace game

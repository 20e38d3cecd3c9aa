// The third-person camera rig: turns with the look input, follows the player (or the drone) at a
// situation-dependent shoulder offset, keeps in front of walls, shows the cinematic bars and fades
// the screen.
#pragma once

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace fr {
class Animator;
class Camera;
class CanvasGroup;
class UiRect;
}  // namespace fr

namespace game {

class PlayerController;
class PlayerCameraFix;

class PlayerCamera : public fr::Behaviour {
 public:
  static void declare(fr::Fields<PlayerCamera>& f);

  void start() override;
  void update() override;
  void late_update() override;

  // Faces the rig along (pitch x, yaw y) at once; the smoothing carries on from where it was.
  void SetYawPitch(float y, float x);
  // Shows (enable) or hides the letterbox bars at the given lerp rate per second.
  void CinematicMode(bool enable, float speed);
  // Fades the screen to opaque (fade) or clear; a speed above 9 snaps at once.
  void FadeScreen(bool fade, float speed);

  bool lockCursor = false;
  bool contraollable = true;
  float mouseSensitivity = 10;
  fr::Ref<PlayerController> target;
  fr::Vec2 pitchMinMax{-40, 85};
  bool actionCam = false;
  float rotationSmoothTime = 0.12f;

 private:
  fr::Vec3 rotationSmoothVelocity{0, 0, 0};
  fr::Vec3 currentRotation{0, 0, 0};
  fr::Ref<PlayerCameraFix> fix;
  fr::Ref<fr::GameObject> currentTarget;

 public:
  fr::LayerMask clipLayer;
  fr::Vec3 currentOffset{0, 0, 0};

 private:
  fr::Vec3 smoothOffset{0, 0, 0};

 public:
  fr::Vec3 normalOffset{0, 0, 0};
  fr::Vec3 runOffset{0, 0, 0};
  fr::Vec3 parkourOffset{0, 0, 0};
  fr::Vec3 aimOffset{0, 0, 0};
  float yaw = 0;
  float pitch = 0;

 private:
  float smooth2 = 0;
  float fov = 0;
  float startSmooth = 0;
  fr::Ref<fr::Camera> cam;
  fr::Ref<fr::Animator> camAnim;

 public:
  bool cineMode = false;

 private:
  float cineSpeed = 0;

 public:
  fr::Ref<fr::UiRect> upperBar;
  fr::Ref<fr::UiRect> downBar;
  bool startFade = false;
  fr::Ref<fr::CanvasGroup> fader;
  float fadeSpeed = 4;

 private:
  bool fading = false;

 public:
  bool isDrone = false;
  fr::Ref<fr::GameObject> drone;
  fr::Vec3 droneOffset{0, 0, 0};

 private:
  void LockCursor(bool isLocked);
  // Where the rig should stand this frame, turned by rotation: behind the follow target, in
  // front of any wall.
  fr::Vec3 clipPos(fr::Quat rotation);
  // Tells the clip protection where the rig will stand and look a moment from now, the way it
  // is turning.
  void LookAhead();
  // Sweeps a sphere from `from` towards `to`, then on along the walls it meets as far as that
  // still goes `back`; where it stops.
  fr::Vec3 SlideOut(fr::Vec3 from, fr::Vec3 to, fr::Vec3 back, float radius);
  void OffsetManager();
};

}  // namespace game

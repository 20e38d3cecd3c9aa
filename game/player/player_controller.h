// The player character's central behaviour: the shared state of the player and the frame update
// that drives locomotion, parkour, takedowns, the drone and ladders in a fixed order.
#pragma once

#include <vector>

#include "game/drone/drone_anim_state.h"
#include "game/parkour/parkour_info.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/routines.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace fr {
class Animator;
class CharacterController;
class Collider;
}  // namespace fr

namespace game {

class GroundDitector;
class MoveObjectInTime;
class PlayerCamera;
class HUDControl;
class DroneControl;
class LadderInfo;

class PlayerController : public fr::Behaviour {
 public:
  static void declare(fr::Fields<PlayerController>& f);

  void start() override;
  void update() override;

  // Sets the player's shader transparency: 0 (in-game) when cull is true, 100 for close-ups.
  void SetCull(bool cull);

  // Called by the parkour probe with its verdict: starts a parkour move or a jump.
  void DoParkour(fr::Vec3 point, fr::Vec3 normal, ParkourInfo::ParkourState pstate);
  // The nearest guard root within radius, or null.
  fr::GameObject* GetNearByPlayer(float radius);
  // Plays emote eCount (0..7) of the emote wheel.
  void DoEmotes(int eCount);
  // The top dismount of a ladder: holds the character mover off until the dismount is over. The
  // ladder runs it as a routine of its own.
  fr::Routine ladderEnd();
  // Carries out one step of the drone hand-over after timee seconds (announced by the animation).
  void RCControlEvent(DroneAnimState::droneState state, float timee);
  // Whether the way from the player to the drone's start point beside it is free of obstacles.
  bool DroneLaunchClear() const;

 private:
  fr::Ref<fr::CharacterController> characterController;
  fr::Ref<GroundDitector> groundD;

 public:
  fr::Ref<PlayerCamera> camControl;

 private:
  fr::Ref<MoveObjectInTime> moveTime;
  fr::Ref<fr::Animator> anim;
  fr::Ref<fr::GameObject> cameraT;
  fr::Ref<ParkourInfo> pinfo;

 public:
  bool controlable = false;
  fr::Ref<HUDControl> hud;
  const fr::Template* smoke = nullptr;
  fr::Ref<fr::GameObject> ground;
  float playerSpeed = 0;
  float currentHeight = 0;
  bool aiming = false;
  bool isJumping = false;
  bool isDead = false;
  bool isLadder = false;
  fr::Vec2 jumpVel{0, 0};
  fr::Vec2 gravity{0, 0};
  fr::LayerMask GroundLayer;
  bool runParkour = false;
  fr::Ref<fr::GameObject> NearestEnemy;
  fr::LayerMask enemyLayer;
  float enemyRadius = 0;
  fr::Ref<fr::GameObject> es;
  fr::Ref<fr::GameObject> laptop;
  fr::Ref<DroneControl> drone;
  fr::Vec3 droneStartPos{0, 0, 0};
  float minDistToCallBack = 0;
  bool dronePos = false;
  float distDr = 0;

 private:
  float nxtJump = 0;
  float inputY = 0;
  float inputX = 0;
  float _rotYvel = 0;
  float lastHeight = 0;
  float pSpeed = 0;
  float fallCooldown = 0;
  float rotationBoost = 0;
  fr::Vec3 moveDir{0, 0, 0};
  fr::Vec3 pNormal{0, 0, 0};
  fr::Vec3 pPoint{0, 0, 0};

 public:
  fr::Vec2 currentFix{0, 0};

 private:
  bool pMove = false;
  bool pRot = false;
  bool stPos = false;
  bool resetLstHeight = false;
  bool runParkourTemp = false;
  bool landSmoke = false;
  fr::Ref<fr::GameObject> parkourPoint;
  fr::Ref<fr::GameObject> lastStealthEnemy;
  fr::Ref<fr::GameObject> lastEnPoint;
  fr::Ref<fr::GameObject> lastHeightTransform;
  ParkourInfo::ParkourState pStateTemp = ParkourInfo::ParkourState::none;
  // The parkour move in progress, from DoParkour until the mover is given back.
  fr::RoutineHandle parkourAction;

 public:
  bool canLadder = false;
  fr::Vec3 groundDir{0, 0, 0};
  fr::Ref<LadderInfo> lastLadder;

 private:
  void Movement(float x, float y);
  fr::Routine DoParkourActions(ParkourInfo::ParkourState pstatea);
  void RCControl();
  fr::Routine RCControlEventCC(DroneAnimState::droneState state, float timee);
  // Lets the player and the drone collide, or not.
  void DroneCollision(bool collide);
  void Stealth();
  fr::Routine DoStealth();
  // The player is being placed for a takedown or plays it: it holds the guard and stays put.
  bool InTakedown() const;
  void ClimbingLadder();

  // The placement routine of the current takedown, and the guard search's reused hit list.
  fr::RoutineHandle stealthRoutine;
  std::vector<fr::Collider*> nearColliders;
};

}  // namespace game

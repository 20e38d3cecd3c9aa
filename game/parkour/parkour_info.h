// The parkour probe on the player: every frame it casts a fixed fan of rays in front of the
// player, classifies the obstacle ahead and decides whether the ground ahead drops away far
// enough for a dive; locomotion asks it for its latest verdict when the player wants to jump.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace game {

class ParkourInfo : public fr::Behaviour {
 public:
  enum class ParkourState : int32_t {
    none = 0,
    climb = 1,
    climbOver = 2,
    vault = 3,
    slide = 4,
    step = 5
  };

  static void declare(fr::Fields<ParkourInfo>& f);

  void start() override;
  void update() override;

  // Hands the last probe's point, normal and state to the PlayerController on this object.
  void GetParkourInfo();

  // The two probes of one frame; update() runs them in this order.
  void ObstacleProbe();
  void DiveProbe();

  fr::LayerMask layers;
  ParkourState state = ParkourState::none;
  fr::Vec2 step1Ray{1.5f, 0.1f};
  fr::Vec3 step2Ray{6, 5, 0.5f};
  fr::Vec3 step2aRay{6, 5, 1};
  fr::Vec3 step2bRay{6, 5, 1};
  fr::Vec2 sideCheck{1.5f, 1.5f};
  fr::Vec2 dive1Ray{1, 2};
  fr::Vec2 dive2Ray{1, 100};
  float stableSurfaceLimit = 0;
  float SSLimitClimbOver = 0;
  float SSLimitVault = 0;
  fr::Vec2 climb{0, 0};
  fr::Vec2 step{0, 0};
  fr::Vec2 climbOver{0, 0};
  fr::Vec2 vault{0, 0};
  fr::Vec2 slide{0, 0};
  fr::Vec2 dive{0, 0};
  float offGroundFix = 0;
  bool debug = false;
  bool isGrounded = false;
  float step2Distance = 0;
  float step2aDistance = 0;
  float step2bDistance = 0;

 private:
  float stableSurfaceDebug = 0;
  float stableSurfaceDebug2 = 0;
  fr::Vec3 normal{0, 0, 0};
  fr::Vec3 point{0, 0, 0};
  float dist = 0;
  float dista = 0;
  float distb = 0;
  float distc = 0;
  float distd = 0;
  float offGroundFixer = 0;

 public:
  float diveDist = 0;

 private:
  bool stableSurface = false;
  bool stableSurface2 = false;
  bool side = false;
  bool frontObjCheck = false;
  bool frontObjCheck2 = false;

 public:
  bool canDive = false;

 private:
  fr::Ref<fr::GameObject> step1Trans;

  // Length of a downward ray's drop from origin to its hit, or 0 when it hits nothing.
  float Drop(fr::Vec3 origin, float length) const;
};

inline const std::vector<std::string>& enum_names(ParkourInfo::ParkourState) {
  static const std::vector<std::string> names{"none",  "climb", "climbOver",
                                              "vault", "slide", "step"};
  return names;
}

}  // namespace game

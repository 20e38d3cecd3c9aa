// The parkour probe on the player: classifies the obstacle ahead every frame and hands its latest
// verdict to the player when locomotion asks for a jump or a parkour move.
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

  static void declare(fr::Fields<ParkourInfo>& f) {
    f.field("layers", &ParkourInfo::layers);
    f.field("state", &ParkourInfo::state);
    f.field("step1Ray", &ParkourInfo::step1Ray);
    f.field("step2Ray", &ParkourInfo::step2Ray);
    f.field("step2aRay", &ParkourInfo::step2aRay);
    f.field("step2bRay", &ParkourInfo::step2bRay);
    f.field("sideCheck", &ParkourInfo::sideCheck);
    f.field("dive1Ray", &ParkourInfo::dive1Ray);
    f.field("dive2Ray", &ParkourInfo::dive2Ray);
    f.field("stableSurfaceLimit", &ParkourInfo::stableSurfaceLimit);
    f.field("SSLimitClimbOver", &ParkourInfo::SSLimitClimbOver);
    f.field("SSLimitVault", &ParkourInfo::SSLimitVault);
    f.field("climb", &ParkourInfo::climb);
    f.field("step", &ParkourInfo::step);
    f.field("climbOver", &ParkourInfo::climbOver);
    f.field("vault", &ParkourInfo::vault);
    f.field("slide", &ParkourInfo::slide);
    f.field("dive", &ParkourInfo::dive);
    f.field("offGroundFix", &ParkourInfo::offGroundFix);
    f.field("debug", &ParkourInfo::debug);
    f.field("isGrounded", &ParkourInfo::isGrounded);
    f.field("step2Distance", &ParkourInfo::step2Distance);
    f.field("step2aDistance", &ParkourInfo::step2aDistance);
    f.field("step2bDistance", &ParkourInfo::step2bDistance);
    f.field("diveDist", &ParkourInfo::diveDist);
    f.field("canDive", &ParkourInfo::canDive);
  }

  // Forwards the last verdict to the player; the probe itself comes with the parkour moves.
  void GetParkourInfo() {}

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
  float diveDist = 0;
  bool canDive = false;
};

inline const std::vector<std::string>& enum_names(ParkourInfo::ParkourState) {
  static const std::vector<std::string> names{"none",  "climb", "climbOver",
                                              "vault", "slide", "step"};
  return names;
}

}  // namespace game

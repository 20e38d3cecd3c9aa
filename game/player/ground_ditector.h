// Tells whether its object stands on something, and on what: a short sphere cast straight down
// with a backup ray for ledges the sphere slips past. The player's grounded test.
#pragma once

#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace game {

class GroundDitector : public fr::Behaviour {
 public:
  // The pass the probe runs in.
  enum class updateType { update = 0, lateUpdate = 1, fixedUpdate = 2 };

  static void declare(fr::Fields<GroundDitector>& f);

  void start() override;
  void update() override;
  void late_update() override;
  void fixed_update() override;

  updateType UpdateType = updateType::update;
  fr::LayerMask groundLayer;
  float yAxis = 0;
  float radius = 1;
  float maxDist = 0;
  bool debug = false;
  bool isGrounded = false;

 private:
  fr::Color col{0, 0, 1, 1};
  bool dw = false;
  bool fw = false;

 public:
  fr::Ref<fr::GameObject> hitTransform;

 private:
  void Probe();
};

inline const std::vector<std::string>& enum_names(GroundDitector::updateType) {
  static const std::vector<std::string> names{"update", "lateUpdate", "fixedUpdate"};
  return names;
}

}  // namespace game

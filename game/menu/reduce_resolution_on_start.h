// Lowers the render resolution to a fixed percentage of whatever is in force when its scene
// starts (so after the menu has lowered it, it lowers it further); the window's shape and later
// changes of its size still decide the drawn size.
#pragma once

#include "platform/fields.h"
#include "platform/scene.h"

namespace game {

class ReduceResolutionOnStart : public fr::Behaviour {
 public:
  static void declare(fr::Fields<ReduceResolutionOnStart>& f);
  std::string validate() const override;

  void start() override;

  int Resolution = 80;

 private:
  int resH = 0;
  int resW = 0;
};

}  // namespace game

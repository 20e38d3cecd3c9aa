// A level-preparation record of the other components of its own scene object.
#pragma once

#include <vector>

#include "platform/fields.h"
#include "platform/scene.h"

namespace game {

class CopyComponents : public fr::Behaviour {
 public:
  static void declare(fr::Fields<CopyComponents>& f);

  void start() override { Cache(); }
  void Cache();

  std::vector<fr::Ref<fr::Component>> components;
};

}  // namespace game

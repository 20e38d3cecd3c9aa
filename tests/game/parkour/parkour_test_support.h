// Helpers for the parkour tests: a world with the parkour types, boxes for fixture geometry, and
// the shared access to a behaviour's run-time state through its declared fields.
#pragma once

#include <string>

#include "game/parkour/parkour_info.h"
#include "game/parkour/register.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "tests/support/test_world.h"

namespace game::test {

using fr::test::field;

struct ParkourWorld {
  fr::test::TestWorld w;

  ParkourWorld() { register_parkour_types(); }

  // A static box between two corners, on the Default layer.
  fr::GameObject& Box(const std::string& name, fr::Vec3 min, fr::Vec3 max) {
    fr::GameObject& o = w->create_object(name);
    o.transform().set_position((min + max) * 0.5f);
    o.add_component<fr::BoxCollider>().set_size(max - min);
    return o;
  }

  void step(int frames = 1) { w.step(frames); }
  fr::World& world() { return *w; }
};

using State = ParkourInfo::ParkourState;

inline const char* Name(State s) {
  return enum_names(s)[static_cast<size_t>(s)].c_str();
}

// A box between two corners and the state the probe should find in front of it.
struct Obstacle {
  const char* what;
  fr::Vec3 min, max;
  State expected;
};

}  // namespace game::test

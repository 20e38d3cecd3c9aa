// Helpers for the parkour tests: a world with physics and animation, boxes for fixture geometry,
// and access to a behaviour's run-time state through its declared fields (the trace's names).
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/animation/install.h"
#include "game/parkour/parkour_info.h"
#include "game/parkour/register.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "tests/support/test_world.h"

namespace game::test {

// The declared field name of component c, as a T. Fails the test when the field is unknown.
template <class T, class C>
T& field(C& c, std::string_view name) {
  const fr::FieldInfo* f = fr::type_of<C>().field(name);
  if (!f) {
    ADD_FAILURE() << "no field " << name;
    static T dummy{};
    return dummy;
  }
  return *static_cast<T*>(f->access(&c));
}

struct ParkourWorld {
  fr::test::TestWorld w;

  ParkourWorld() {
    if (!w->has_animation()) fr::install_animation(*w);
    register_parkour_types();
  }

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

}  // namespace game::test

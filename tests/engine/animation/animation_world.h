// The test world (which has the animation service) with helpers to make controllers from inline
// JSON and characters that play them.
#pragma once

#include <string>

#include "platform/animation.h"
#include "tests/support/test_world.h"

namespace fr::test {

// A frame time exact in binary, so cross-fades end on known frames.
inline constexpr float kStep = 0.125f;

struct AnimationWorld : TestWorld {
  Animation& animation() { return world->animation(); }

  AnimatorController& controller(const std::string& json, const std::string& path = "test.json") {
    return world->animation().load_controller(path, json);
  }

  Animator& character(AnimatorController& c, const std::string& name = "character") {
    GameObject& o = world->create_object(name);
    Animator& a = o.add_component<Animator>();
    a.set_controller(&c);
    return a;
  }
};

}  // namespace fr::test

// Helpers for the camera tests: the run-time state of a behaviour through its declared fields (the
// names the trace uses), and the registration of the game types the scenes name.
#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "game/camera/register.h"
#include "game/player/register.h"
#include "platform/scene.h"

namespace game::camera_test {

template <class T, class C>
T& state(C& c, std::string_view name) {
  const fr::FieldInfo* f = fr::type_of<C>().field(name);
  if (!f) {
    ADD_FAILURE() << "no field " << name;
    static T dummy{};
    return dummy;
  }
  return *static_cast<T*>(f->access(&c));
}

inline void register_types() {
  register_player_types();
  register_camera_types();
}

}  // namespace game::camera_test

// Helpers for the player tests: reach a behaviour's run-time state through its declared fields,
// as the trace does, so tests read the same names the game uses.
#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "game/game_types.h"
#include "platform/scene.h"
#include "platform/world.h"

namespace game::test {

// The declared field name of component c, as a T. Fails the test when the field is unknown.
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
  fr::register_game_types();
}

}  // namespace game::test

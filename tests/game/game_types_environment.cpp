// The game registers its types and animation hooks once at start-up; so does the test program,
// before any test loads a scene or a controller that names them.
#include <gtest/gtest.h>

#include "game/game_types.h"

namespace {

class GameTypes : public ::testing::Environment {
 public:
  void SetUp() override { fr::register_game_types(); }
};

[[maybe_unused]] const ::testing::Environment* const kGameTypes =
    ::testing::AddGlobalTestEnvironment(new GameTypes);

}  // namespace

// Short vibrations: the player's hard landing and takedown states pulse (hooks in the shipped
// controller), a guard's meter locking on the player pulses once, and the settings key
// "vibration" at 0 silences all of them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/game_types.h"
#include "platform/animation.h"
#include "platform/app.h"
#include "platform/settings.h"
#include "tests/game/guards/guard_world.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using fr::test::TestWorld;

struct PulseCase {
  const char* state;           // entered on the player's own controller
  std::optional<int> setting;  // "vibration" in the store; none: never set
  std::vector<int> pulses;     // milliseconds asked of the device
};

TEST(Vibration, TheHardLandingAndTheTakedownPulseUnlessTheSettingIsOff) {
  const PulseCase cases[] = {
      {"HardLand", std::nullopt, {80}},
      {"HardLand", 1, {80}},
      {"HardLand", 0, {}},
      {"Stealth_1", std::nullopt, {60}},
      {"Stealth_1", 0, {}},
      {"Jog_Jump_Land", std::nullopt, {}},  // a landing that is not hard
  };
  fr::register_game_types();
  for (const PulseCase& c : cases) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Cam", "tag": "MainCamera"},
      {"name": "Runner", "components": [{"type": "Animator", "controller": "anim/player.json"}]}]})");
    if (c.setting) w->settings().set("vibration", *c.setting);
    fr::Animator* anim = w->find("Runner")->get_component<fr::Animator>();
    w.step();
    ASSERT_TRUE(w->app().vibrations.empty()) << c.state << ": a pulse before anything happened";
    anim->play(c.state);
    w.step(3);
    EXPECT_EQ(w->app().vibrations, c.pulses)
        << c.state << ", setting " << (c.setting ? std::to_string(*c.setting) : "none");
  }
}

TEST(Vibration, BeingSpottedPulsesOnceWhenTheMeterLocks) {
  for (const std::optional<int> setting : {std::optional<int>{}, std::optional<int>{0}}) {
    test::MeterWorld g;
    if (setting) g.w->settings().set("vibration", *setting);
    g.sees(true, 3);
    int lockedAt = -1;
    for (int frame = 0; frame < 400; ++frame) {
      g.step();
      if (lockedAt < 0 && g.playerGotIt()) lockedAt = frame;
      if (lockedAt < 0) {
        EXPECT_TRUE(g.w->app().vibrations.empty()) << "before the lock";
      }
    }
    ASSERT_GE(lockedAt, 0) << "the meter never locked";
    const std::vector<int> wanted = setting ? std::vector<int>{} : std::vector<int>{120};
    EXPECT_EQ(g.w->app().vibrations, wanted) << "one pulse for the lock, however long it lasts";
  }
}

}  // namespace
}  // namespace game

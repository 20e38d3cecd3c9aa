// Takedowns: the player's search for the nearest guard, the takedown from behind and the pulls
// that bring player and guard together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/guards/enemy_ai_control.h"
#include "game/guards/enemy_fov.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "tests/game/guards/guard_world.h"
#include "tests/game/player/player_world.h"

namespace game::test {
namespace {

using fr::test::kDt;

// The game's player on open ground at the origin facing +Z, with guards (guard()) around it.
struct TakedownWorld : PlayerWorld {
  // The ground's top face lies at y = 0, so heights in these tests are heights above ground. The
  // comma before guards is added in any case, so pass at least one object.
  explicit TakedownWorld(const std::string& guards)
      : PlayerWorld(level_box("Ground", {-20, -1, -20}, {20, 0, 20}, "Ground") + "," + guards,
                    {0, 0, 0}) {}

  fr::GameObject* guardObject(const std::string& name) { return w->find(name); }
  EnemyAIControl* ai(const std::string& name) {
    // There is no null check: the name must belong to a loaded guard.
    return guardObject(name)->get_component<EnemyAIControl>();
  }
  fr::GameObject* lastStealthEnemy() {
    return pcState<fr::Ref<fr::GameObject>>("lastStealthEnemy").get();
  }
  // True from the press that starts a takedown until the player is placed on the guard's spot.
  bool stPos() { return pcState<bool>("stPos"); }
  bool takenDown(const std::string& name) { return ai(name)->isStealthKillingVictim; }
  // The roots tagged "Enemy" in the order the player's reach search meets them.
  std::vector<fr::GameObject*> reachOrder() {
    std::vector<fr::Collider*> found;
    // Uses the player's own radius and layers, so that the order matches what the controller finds
    // from the same place.
    w->physics().overlap_sphere(position(), pc->enemyRadius, found, pc->enemyLayer);
    std::vector<fr::GameObject*> roots;
    for (fr::Collider* c : found) {
      // The tag is checked on the root, not on the object that carries the collider. A root with
      // several colliders in reach would be listed once for each.
      fr::GameObject& root = c->transform().root().object();
      if (root.compare_tag("Enemy")) roots.push_back(&root);
    }
    return roots;
  }
};

// 1.6 and 2.4 both round to 2, so the distance cannot decide and the order of the search does.
// Loading the guards in both orders lets each layout produce its own search order.
TEST(Takedown, GuardsWhoseDistancesRoundAlikeTieAndTheFirstFoundWins) {
  bool fartherChosen = false;
  const std::string near = guard("Near", {1.6f, 0, 0}, 90), far = guard("Far", {-2.4f, 0, 0}, -90);
  for (const std::string& guards : {near + "," + far, far + "," + near}) {
    TakedownWorld t(guards);
    t.step(2);
    const std::vector<fr::GameObject*> order = t.reachOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(t.pc->NearestEnemy.get(), order.front());
    fartherChosen = fartherChosen || t.pc->NearestEnemy.get() == t.guardObject("Far");
  }
  // Without this check the test would also pass for a plain nearest-guard search if the near guard
  // happened to be found first both times.
  EXPECT_TRUE(fartherChosen) << "one of the two layouts finds the guard at 2.4 m first";
}

TEST(Takedown, TheNearerGuardWinsWhenTheRoundedDistancesDiffer) {
  // 1.4 rounds to 1 and 2.6 to 3, so the order of the search no longer matters.
  TakedownWorld t(guard("Near", {1.4f, 0, 0}, 90) + "," + guard("Far", {-2.6f, 0, 0}, -90));
  t.step(2);
  EXPECT_EQ(t.pc->NearestEnemy.get(), t.guardObject("Near"));
}

// The crate is on the "Enemy" layer and close enough to be found, but its root lacks the tag.
TEST(Takedown, OnlyRootsTaggedEnemyCountAsGuards) {
  TakedownWorld t(R"({"name": "Crate", "layer": "Enemy", "position": [0, 0.5, 1.2],
      "components": [{"type": "BoxCollider"}]})");
  t.step(2);
  EXPECT_EQ(t.pc->NearestEnemy.get(), nullptr);
  t.press("Fight");
  t.step();
  EXPECT_EQ(t.lastStealthEnemy(), nullptr);
}

TEST(Takedown, AGuardCanBeTakenFromBehindButNotWhileItFacesThePlayer) {
  for (const float yaw : {0.0f, 180.0f}) {
    // At yaw 0 the guard faces +Z, away from the player at the origin; at 180 it looks straight at
    // the player.
    const bool fromBehind = yaw == 0;
    TakedownWorld t(guard("Guard", {0, 0, 1.2f}, yaw));
    t.step(3);
    // The guard is the nearest one in both turns, so what differs below comes from its facing
    // alone.
    ASSERT_EQ(t.pc->NearestEnemy.get(), t.guardObject("Guard"));
    EXPECT_EQ(t.guardObject("Guard")->get_component<EnemyFOV>()->canstealth, fromBehind);
    t.press("Fight");
    t.step();
    EXPECT_EQ(t.takenDown("Guard"), fromBehind) << yaw;
    // The takedown switches the guard's collider off, which also removes the guard from later
    // searches for the nearest one.
    EXPECT_EQ(t.guardObject("Guard")->get_component<fr::BoxCollider>()->enabled(), !fromBehind);
    // Checked on the next state because the cross-fade has only begun in this frame. Player and
    // guard must enter the state of the same name together.
    EXPECT_EQ(t.anim->next_state(0).is_name("Stealth_1"), fromBehind) << yaw;
    const fr::Animator* guardAnim = t.guardObject("Guard")->get_component<fr::Animator>();
    EXPECT_EQ(guardAnim->next_state(0).is_name("Stealth_1"), fromBehind) << yaw;
  }
}

// The button must go down in the frame: one held since the guard faced the player takes
// nobody once the guard turns its back.
TEST(Takedown, AFightButtonHeldDownSinceBeforeTakesNobody) {
  TakedownWorld t(guard("Guard", {0, 0, 1.2f}, 180));
  t.step(3);
  t.w.feed([](fr::Input& in) { in.set_virtual_button("Fight", true); });
  t.step(3);
  // Turns the guard's back to the player while the button stays down.
  t.guardObject("Guard")->transform().set_euler_angles({0, 0, 0});
  t.step(10);
  // These two conditions make the check after them meaningful: the zone is open and the button is
  // held, so only the missing new press can explain why nobody is taken.
  ASSERT_TRUE(t.guardObject("Guard")->get_component<EnemyFOV>()->canstealth);
  ASSERT_TRUE(t.w->input().button("Fight"));
  EXPECT_FALSE(t.takenDown("Guard"));
  // The release gets a frame of its own; without it the next press would not be a change from up
  // to down.
  t.w.feed([](fr::Input& in) { in.set_virtual_button("Fight", false); });
  t.step();
  t.press("Fight");
  t.step();
  EXPECT_TRUE(t.takenDown("Guard")) << "a new press takes it";
}

TEST(Takedown, ThePressInTheFrameAGuardComesWithinReachDoesNothing) {
  TakedownWorld t(guard("Guard", {0, 0, 8}));
  t.step(3);
  EXPECT_EQ(t.pc->NearestEnemy.get(), nullptr);
  // The guard moves and the button goes down before the same step. The press still works with the
  // result of the previous search, which was empty, and the search then finds the guard in that
  // very frame.
  t.guardObject("Guard")->transform().set_position({0, 0, 1.2f});
  t.press("Fight");
  t.step();
  EXPECT_FALSE(t.takenDown("Guard"));
  EXPECT_EQ(t.pc->NearestEnemy.get(), t.guardObject("Guard"));
  // A frame without a press separates the two, so the second one counts as new.
  t.step();
  t.press("Fight");
  t.step();
  EXPECT_TRUE(t.takenDown("Guard"));
}

TEST(Takedown, ThePlayerSlidesToTheGuardsBackAndStandsThereExactlyAfterAFifthOfASecond) {
  TakedownWorld t(guard("Guard", {0, 0, 1.7f}, 0));
  // Turning the player away gives the rotation something to ease through.
  t.player->transform().set_euler_angles({0, -50, 0});
  t.step(3);
  const fr::Transform& spot = t.ai("Guard")->stealthPos->transform();
  // The spot lies 0.7 m behind the guard: 1.7 - 0.7 = 1, so the player has one metre to go.
  ASSERT_NEAR(fr::distance(spot.position(), {0, 0, 1}), 0, 1e-4f);
  const fr::Vec3 before = t.position();
  fr::Quat turned = t.player->transform().rotation();
  t.press("Fight");
  t.step();
  EXPECT_TRUE(t.stPos());
  // One frame of the pull is 10 / 60, about 0.167 m. Height is left out of the comparison.
  EXPECT_NEAR(fr::distance(fr::flat(t.position()), fr::flat(before)), 10 * kDt, 1e-3f)
      << "pulled at 10 m/s from the frame of the press";
  // Starts at 1 because the step of the press has already pulled once; the bound of 30 ends the
  // loop if the placement never comes.
  int frames = 1;
  while (t.stPos() && frames < 30) {
    const fr::Quat now = t.player->transform().rotation();
    // Each frame is compared with the rotation of the frame before, since the easing starts afresh
    // from wherever the player has got to.
    EXPECT_LT(fr::angle(now, fr::qlerp(turned, spot.rotation(), 8 * kDt)), 0.01f)
        << "turned by eight times the frame time towards the spot; frame " << frames;
    // Each frame leaves 1 - 8 / 60 of the angle, so of 50 degrees about 9 remain after twelve
    // frames. The placement has to close that gap in one go.
    EXPECT_GT(fr::angle(now, spot.rotation()), 1) << "the turn eases in until the placement";
    turned = now;
    t.step();
    ++frames;
  }
  EXPECT_NEAR((frames - 1) * kDt, 0.2f, 1.5f * kDt);
  EXPECT_NEAR(fr::distance(t.position(), spot.position()), 0, 1e-4f);
  EXPECT_NEAR(fr::angle(t.player->transform().rotation(), spot.rotation()), 0, 0.05f);
}

TEST(Takedown, WhileThePlayerIsInItsTakedownTheGuardIsDrawnToThePlayersGrip) {
  TakedownWorld t(guard("Guard", {0, 0, 1.2f}));
  t.step(3);
  t.press("Fight");
  t.step();
  // Waits up to a second for the cross-fade to end, as the tag is read from the current state and
  // not from the one being entered.
  for (int i = 0; i < 60 && !t.anim->current_state(0).is_tag("Stealth"); ++i)
    t.step();
  ASSERT_TRUE(t.anim->current_state(0).is_tag("Stealth"));
  fr::Transform& victim = t.guardObject("Guard")->transform();
  // Pushes the guard off its place and turns it, so that a full step of both pulls is left to
  // measure.
  victim.set_pose(victim.position() + fr::Vec3(1.5f, 0, 0), fr::euler(0, 90, 0));
  const fr::Vec3 from = victim.position();
  const fr::Quat turnedFrom = victim.rotation();
  t.step();
  // One frame draws the guard 9 / 60 = 0.15 m and turns it by 300 / 60 = 5 degrees.
  EXPECT_NEAR(fr::distance(victim.position(), from), 9 * kDt, 1e-3f);
  EXPECT_NEAR(fr::angle(victim.rotation(), turnedFrom), 300 * kDt, 0.05f);
  // The distance above gives only the length of the move; this shows that it leads towards the
  // grip.
  EXPECT_LT(fr::distance(victim.position(), t.pc->es->transform().position()),
            fr::distance(from, t.pc->es->transform().position()));
}

// A runner pushing the stick who presses Jump during the takedown (or mashes Jump and Fight)
// stays on the ground, and the guard with it: the takedown holds the runner, so the guard, drawn
// to the runner's grip while it plays, is never carried off through the air. A jump already
// under way when Fight goes down ends there.
TEST(Takedown, JumpingDuringATakedownNeverCarriesTheGuardOff) {
  const struct {
    const char* name;
    std::vector<int> jumps;  // frames counted from the Fight press (negative: before it)
    bool mash;               // Jump and Fight in turn every third frame from the press on
  } cases[] = {{"jump in the press's frame", {0}, false},
               {"jump just before the press", {-4}, false},
               {"jump at 0.2 s", {12}, false},
               {"jump at 0.6 s", {36}, false},
               {"jump at 1.0 s", {60}, false},
               {"jump at 1.4 s", {84}, false},
               {"Jump and Fight mashed", {}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TakedownWorld t(guard("Guard", {0, 0, 1.2f}));
    t.step(3);
    fr::Transform& victim = t.guardObject("Guard")->transform();
    const fr::Vec3 guardStart = victim.position();
    t.stick(0.4f, 1);
    float guardRise = 0, guardDrag = 0, runnerRise = 0;
    // Frame 0 is the Fight press. The six frames before it give room for the jump at -4, which is
    // still under way when Fight goes down.
    for (int frame = -6; frame < 150; ++frame) {
      // While mashing, Jump falls on frames 3, 9, 15 and so on, and Fight on 0, 6, 12.
      const bool jump = std::find(c.jumps.begin(), c.jumps.end(), frame) != c.jumps.end() ||
                        (c.mash && frame >= 0 && frame % 6 == 3);
      const bool fight = frame == 0 || (c.mash && frame > 0 && frame % 6 == 0);
      t.w.feed([jump, fight](fr::Input& in) {
        if (jump) in.press_virtual_button("Jump");
        if (fight) in.press_virtual_button("Fight");
      });
      t.step();
      // The run-up is played but not measured.
      if (frame < 0) continue;
      // Holds from the frame of the press on, so a jump in that frame or just before it does not
      // cost the player the takedown.
      ASSERT_TRUE(t.takenDown("Guard"));
      // The absolute value also catches a guard that sinks into the ground.
      guardRise = std::max(guardRise, std::abs(victim.position().y - guardStart.y));
      guardDrag =
          std::max(guardDrag, fr::distance(fr::flat(victim.position()), fr::flat(guardStart)));
      // The first frames are left out because a jump begun before the press may still have the
      // runner above the ground.
      if (frame > 12 && t.anim->current_state(0).is_tag("Stealth"))
        runnerRise = std::max(runnerRise, t.position().y);
    }
    EXPECT_LT(guardRise, 0.05f) << "the guard left the ground";
    // Some movement is expected, as the guard is drawn to the runner's grip; a metre or more would
    // mean it was carried along.
    EXPECT_LT(guardDrag, 1.0f) << "the guard was dragged off";
    EXPECT_LT(runnerRise, 0.05f) << "the runner left the ground during the takedown";
  }
}

TEST(Takedown, ASecondTakedownOfAnotherGuardRestartsOnIt) {
  TakedownWorld t(guard("First", {0, 0, 1.2f}, 0) + "," + guard("Second", {1.6f, 0, 0.5f}, 90));
  t.step(3);
  // The first is 1.2 m away, which rounds to 1; the second is about 1.68 m away, which rounds to
  // 2.
  ASSERT_EQ(t.pc->NearestEnemy.get(), t.guardObject("First"));
  t.press("Fight");
  t.step(4);
  ASSERT_EQ(t.pc->NearestEnemy.get(), t.guardObject("Second")) << "the first lost its collider";
  t.press("Fight");
  t.step();
  EXPECT_EQ(t.lastStealthEnemy(), t.guardObject("Second"));
  EXPECT_TRUE(t.takenDown("First"));
  EXPECT_TRUE(t.takenDown("Second"));
  // The first placement no longer comes; the second comes a fifth of a second after its press.
  t.step(8);
  // Counted from the first press this is step 13, about when the first placement was due. The flag
  // still being set shows that the second press replaced it.
  EXPECT_TRUE(t.stPos());
  // The second press fell on step 5, so its placement is due around step 17; this runs to step 18.
  t.step(5);
  EXPECT_FALSE(t.stPos());
  const fr::Transform& spot = t.ai("Second")->stealthPos->transform();
  EXPECT_NEAR(fr::distance(t.position(), spot.position()), 0, 1e-3f);
}

}  // namespace
}  // namespace game::test

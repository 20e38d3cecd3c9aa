// The parkour moves and jumps that PlayerController.DoParkour starts from the probe's verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/player/player_controller.h"
#include "tests/game/parkour/parkour_rig.h"

namespace game {
namespace {

using test::PlayerRig;
using test::State;

constexpr fr::Vec3 kWallNormal{0, 0, -1};  // a face looking back at a player facing +Z
using fr::test::kDt;

std::string Action(const fr::Animator& a) {
  const fr::AnimatorStateInfo next = a.next_state(1);
  return std::string(next.valid ? next.name : a.current_state(1).name);
}

// The layer rests: no move has been started on it.
bool Resting(const fr::Animator& a) {
  return a.current_state(1).is_name("Null") && !a.is_in_transition(1);
}

TEST(ParkourActions, RealStateWithZeroNormalStartsNothing) {
  PlayerRig rig;
  rig.pc->isJumping = true;
  const fr::Vec3 before = rig.Point().position();
  rig.pc->DoParkour({1, 2, 3}, fr::vec3::zero, State::climb);
  EXPECT_TRUE(rig.pc->isJumping);
  EXPECT_EQ(rig.Field<State>("pStateTemp"), State::climb);
  EXPECT_EQ(rig.Field<fr::Vec3>("pPoint"), fr::Vec3(1, 2, 3));
  EXPECT_EQ(rig.Point().position(), before);
  for (int i = 0; i < 40; ++i) {
    rig.step();
    ASSERT_FALSE(rig.Field<bool>("pMove"));
    ASSERT_TRUE(rig.mover->enabled());
    ASSERT_TRUE(Resting(*rig.anim));
  }
}

TEST(ParkourActions, OnALadderOrInItsMountVolumeEveryCallIsIgnored) {
  for (bool PlayerController::*flag : {&PlayerController::isLadder, &PlayerController::canLadder}) {
    PlayerRig rig;
    rig.pc->*flag = true;
    const fr::Vec3 point = rig.Point().position();
    rig.pc->DoParkour({0, 1, 1}, kWallNormal, State::climb);
    rig.anim->set_float("moveY", 1);
    rig.pc->DoParkour({0, 1, 1}, kWallNormal, State::none);
    EXPECT_FALSE(rig.pc->isJumping);
    EXPECT_EQ(rig.Field<State>("pStateTemp"), State::none);
    EXPECT_EQ(rig.Field<fr::Vec3>("pPoint"), fr::vec3::zero);
    EXPECT_EQ(rig.Point().position(), point);
    for (int i = 0; i < 40; ++i) {
      rig.step();
      ASSERT_FALSE(rig.Field<bool>("pMove"));
      ASSERT_TRUE(rig.mover->enabled());
      ASSERT_TRUE(Resting(*rig.anim));
    }
  }
}

TEST(ParkourActions, EveryVerdictWithANormalPlacesTheTarget) {
  for (State s : {State::none, State::vault, State::climb}) {
    PlayerRig rig;
    rig.pc->DoParkour({2, 1, 5}, {1, 0, 0}, s);
    EXPECT_EQ(rig.Point().position(), fr::Vec3(2, 1, 5));
    EXPECT_LT(fr::distance(rig.Point().forward(), fr::vec3::left), 1e-5f);
    EXPECT_EQ(rig.Field<fr::Vec3>("pNormal"), fr::vec3::right);
  }
}

TEST(ParkourActions, VaultOnlyClearsIsJumping) {
  PlayerRig rig;
  rig.pc->isJumping = true;
  const fr::Vec3 start = rig.player->transform().position();
  rig.pc->DoParkour({0, 1, 1}, kWallNormal, State::vault);
  EXPECT_FALSE(rig.pc->isJumping);
  EXPECT_FLOAT_EQ(rig.Field<float>("fallCooldown"), static_cast<float>(rig.Now()) + 0.3f);
  for (int i = 0; i < 40; ++i) {
    rig.step();
    ASSERT_FALSE(rig.Field<bool>("pMove"));
    ASSERT_FALSE(rig.Field<bool>("pRot"));
    ASSERT_TRUE(rig.mover->enabled());
    ASSERT_TRUE(Resting(*rig.anim));
  }
  EXPECT_LT(fr::distance(rig.player->transform().position(), start), 1e-3f);
}

TEST(ParkourActions, SlideInTheAirOnlySetsTheFallCooldown) {
  PlayerRig rig;
  rig.ground->isGrounded = false;
  rig.pc->DoParkour({0, 1, 1}, kWallNormal, State::slide);
  EXPECT_FLOAT_EQ(rig.Field<float>("fallCooldown"), static_cast<float>(rig.Now()) + 0.3f);
  EXPECT_FALSE(rig.pc->isJumping);
  // The air test was made at once: landing before the start delay is over changes nothing.
  rig.ground->isGrounded = true;
  for (int i = 0; i < 40; ++i) {
    rig.step();
    ASSERT_FALSE(rig.Field<bool>("pMove"));
    ASSERT_TRUE(rig.mover->enabled());
    ASSERT_TRUE(Resting(*rig.anim));
  }
}

struct JumpCase {
  const char* what;
  float moveY;
  bool canDive, sprint, grounded, jumping, sprintParkour;
  const char* expected;  // state cross-faded to; "" when refused, "SuperFall" for any dive
};

TEST(ParkourActions, PlainJumpAndDive) {
  const JumpCase cases[] = {
      {"moveY exactly 0.25 is refused", 0.25f, false, false, true, false, false, ""},
      {"just above 0.25 jogs", 0.26f, false, false, true, false, false, "Jog_Jump"},
      {"sprint runs", 0.8f, false, true, true, false, false, "Run_Jump"},
      {"airborne is refused", 0.8f, false, false, false, false, false, ""},
      {"already jumping is refused", 0.8f, false, false, true, true, false, ""},
      {"sprint parkour is refused", 0.8f, false, false, true, false, true, ""},
      {"a dive at moveY exactly 0.5 is a plain jump", 0.5f, true, false, true, false, false,
       "Jog_Jump"},
      {"a dive needs moveY above 0.5", 0.51f, true, false, true, false, false, "SuperFall"},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRig rig;
    rig.ground->isGrounded = c.grounded;
    rig.pc->isJumping = c.jumping;
    rig.Field<bool>("runParkourTemp") = c.sprintParkour;
    rig.Field<fr::Vec3>("moveDir") = {0.3f, 0, 0.4f};
    rig.probe->canDive = c.canDive;
    rig.anim->set_float("moveY", c.moveY);
    rig.anim->set_bool("sprint", c.sprint);
    const float now = static_cast<float>(rig.Now());
    rig.pc->DoParkour(fr::vec3::zero, fr::vec3::zero, State::none);

    const std::string expected = c.expected;
    if (expected.empty()) {
      EXPECT_EQ(rig.pc->isJumping, c.jumping);
      EXPECT_EQ(rig.Field<float>("nxtJump"), 0);
      rig.step();
      EXPECT_TRUE(Resting(*rig.anim));
      continue;
    }
    EXPECT_TRUE(rig.pc->isJumping);
    EXPECT_FLOAT_EQ(rig.Field<float>("nxtJump"), now + 0.3f);
    EXPECT_FLOAT_EQ(rig.pc->playerSpeed, 1.2f);
    const fr::Vec3 dir = rig.Field<fr::Vec3>("moveDir");
    EXPECT_NEAR(dir.x, 0.36f, 1e-5f);
    EXPECT_NEAR(dir.y, 4, 1e-5f);
    EXPECT_NEAR(dir.z, 0.48f, 1e-5f);
    rig.step();
    const std::string entered = Action(*rig.anim);
    if (expected == "SuperFall") {
      const int n = rig.pw.w->settings().get("fallStunt");
      EXPECT_GE(n, 1);
      EXPECT_LE(n, 4);
      EXPECT_EQ(entered, "SuperFall" + std::to_string(n));
    } else {
      EXPECT_EQ(entered, expected);
    }
  }
}

TEST(ParkourActions, JumpWithAZeroAirSpeedFactorKeepsAFiniteTakeOff) {
  PlayerRig rig;
  rig.pc->jumpVel = {0, 4};
  rig.Field<fr::Vec3>("moveDir") = {0.3f, 0, 0.4f};
  rig.anim->set_float("moveY", 1);
  rig.pc->DoParkour(fr::vec3::zero, fr::vec3::zero, State::none);
  ASSERT_TRUE(rig.pc->isJumping);
  EXPECT_EQ(rig.Field<fr::Vec3>("moveDir"), fr::Vec3(0, 4, 0));
}

// Frame by frame record of a move, taken after each frame.
struct Sample {
  double time;
  bool pMove, moverOn, grounded, ended;
  fr::Vec3 position;
  float facingError, fallCooldown;
  std::string action;
};

TEST(ParkourActions, ClimbTimeline) {
  // Facing away from the wall 5 m before it, so that the pull never arrives within its time.
  PlayerRig rig({0, 0, -4}, 180);
  const double t0 = rig.Now();
  rig.pc->DoParkour({0, 0, 1}, kWallNormal, State::climb);
  EXPECT_FALSE(rig.Field<bool>("pMove"));

  std::vector<Sample> s;
  for (int i = 0; i < 150; ++i) {
    rig.step();
    const fr::AnimatorStateInfo cur = rig.anim->current_state(1);
    s.push_back({rig.Now(), rig.Field<bool>("pMove"), rig.mover->enabled(),
                 rig.anim->get_bool("grounded"),
                 !cur.is_tag("Parkour") || rig.anim->next_state(1).is_name("Null"),
                 rig.player->transform().position(),
                 fr::angle(rig.player->transform().rotation(), fr::kIdentity),
                 rig.Field<float>("fallCooldown"), Action(*rig.anim)});
  }
  auto first = [&](size_t from, auto pred) {
    for (size_t i = from; i < s.size(); ++i) {
      if (pred(s[i])) return i;
    }
    return s.size();
  };

  const size_t hold = first(0, [](const Sample& x) { return x.pMove; });
  ASSERT_LT(hold, s.size());
  EXPECT_GE(s[hold].time, t0 + 0.05 - 1e-6);
  EXPECT_LT(s[hold].time, t0 + 0.05 + kDt + 1e-6);
  for (size_t i = 0; i < hold; ++i)
    EXPECT_TRUE(s[i].moverOn);
  EXPECT_FALSE(s[hold].moverOn);
  EXPECT_EQ(rig.Field<float>("pSpeed"), 9);
  EXPECT_TRUE(s[hold].action.starts_with("Climb_")) << s[hold].action;

  const size_t letGo = first(hold, [](const Sample& x) { return !x.pMove; });
  ASSERT_LT(letGo, s.size());
  EXPECT_NEAR(s[letGo].time - s[hold].time, 0.5, kDt + 1e-6);
  // The pull acts from the frame after the take-hold up to the let-go frame: 9 m/s towards the
  // wall, and the player turns to face it at 300 degrees per second.
  for (size_t i = hold + 1; i <= letGo; ++i) {
    EXPECT_NEAR(fr::distance(s[i].position, s[i - 1].position), 9 * kDt, 1e-4f) << i;
    EXPECT_GT(s[i].position.z, s[i - 1].position.z);
    EXPECT_NEAR(s[i - 1].facingError - s[i].facingError, 300 * kDt, 0.05f) << i;
  }

  // The mover comes back in the frame after the action layer shows the end of the move; until
  // then nothing moves the player.
  const size_t on = first(letGo, [](const Sample& x) { return x.moverOn; });
  ASSERT_LT(on, s.size());
  for (size_t i = letGo + 1; i < on; ++i)
    EXPECT_EQ(s[i].position, s[letGo].position) << i;
  for (size_t i = hold; i < on; ++i)
    EXPECT_FALSE(s[i].moverOn);
  for (size_t i = letGo; i + 1 < on; ++i)
    EXPECT_FALSE(s[i].ended) << i;
  EXPECT_TRUE(s[on - 1].ended);
  EXPECT_GT(s[on].time - s[hold].time, 0.9);  // the climb state plays 1.08 s before it fades out
  EXPECT_NEAR(s[on].fallCooldown, s[on].time + 0.3, 1e-4);

  // Locomotion keeps "grounded" false until the cooldown is over.
  const size_t landed = first(on + 1, [](const Sample& x) { return x.grounded; });
  ASSERT_LT(landed, s.size());
  for (size_t i = on + 1; i < landed; ++i)
    EXPECT_LE(s[i].time, s[on].fallCooldown + 1e-6);
  EXPECT_GT(s[landed].time, s[on].fallCooldown);
  EXPECT_LT(s[landed].time, s[on].fallCooldown + kDt + 1e-6);
}

// Each move's timing: the delay before it takes hold, its pull speed, the cross-fade into its
// animation and how long it holds the player. "Null" lasts 10 s here, so a cross-fade out of it
// takes ten times its normalised duration and the frames in it tell one duration from another.
TEST(ParkourActions, EachMoveTakesHoldFadesAndHoldsForItsOwnTimes) {
  struct Case {
    const char* what;
    State state;
    bool grounded;
    float moveY;
    int startFrames;  // frames between the call and the take-hold
    float pull;
    float fade;  // normalised cross-fade duration
    float hold;  // seconds
  };
  const Case cases[] = {
      {"climb", State::climb, true, 0.8f, 3, 9, 0.075f, 0.5f},
      {"climb over", State::climbOver, true, 0.8f, 0, 20, 0.075f, 0.2f},
      {"step up in the air", State::step, false, 0.8f, 0, 9, 0.05f, 0.2f},
      {"step up from a stand", State::step, true, 0.05f, 0, 9, 0.1f, 0.2f},
      {"slide", State::slide, true, 0.8f, 3, 14.5f, 0.1f, 0.15f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerRig rig({0, 0, 0}, 0, 10);
    rig.ground->isGrounded = c.grounded;
    rig.anim->set_float("moveY", c.moveY);
    // A slide variant that plays an animation.
    rig.pw.w->settings().set("slideInt", 1);
    rig.pc->DoParkour({0, 0, 1}, kWallNormal, c.state);
    int frame = 0, holdFrom = -1, holdFrames = 0, fadeFrames = 0;
    std::string target;
    bool pMove = rig.Field<bool>("pMove");
    if (pMove) holdFrom = 0;
    for (; frame < 240 && (holdFrom < 0 || pMove || rig.anim->is_in_transition(1)); ++frame) {
      rig.step();
      pMove = rig.Field<bool>("pMove");
      if (pMove && holdFrom < 0) holdFrom = frame + 1;
      holdFrames += pMove;
      if (rig.anim->is_in_transition(1) && rig.anim->current_state(1).is_name("Null")) {
        target = std::string(rig.anim->next_state(1).name);
        ++fadeFrames;
      }
    }
    EXPECT_EQ(holdFrom, c.startFrames);
    EXPECT_EQ(rig.Field<float>("pSpeed"), c.pull);
    EXPECT_NE(target, "");
    // The wait's end lands within a frame of its time.
    EXPECT_NEAR(holdFrames * kDt, c.hold, kDt + 1e-4f);
    EXPECT_NEAR(fadeFrames * kDt, c.fade * 10, kDt + 1e-4f) << target;
  }
}

// Sprint parkour asks the probe every frame: a move that is still in its start delay, or
// playing, is not started again, so the action layer sees one variant and the pull runs its
// whole time.
TEST(ParkourActions, ACallDuringAMoveStartsNothing) {
  PlayerRig rig({0, 0, -4}, 180);
  std::set<std::string> variants;
  int pulled = 0;
  for (int i = 0; i < 150; ++i) {
    rig.pc->DoParkour({0, 0, 1}, kWallNormal, State::climb);
    rig.step();
    pulled += rig.Field<bool>("pMove");
    const fr::AnimatorStateInfo next = rig.anim->next_state(1);
    if (next.valid && next.is_tag("Parkour")) variants.insert(std::string(next.name));
    if (i > 10 && rig.mover->enabled()) break;
  }
  EXPECT_EQ(variants.size(), 1u);
  EXPECT_NEAR(pulled * kDt, 0.5f, kDt + 1e-4f);
}

TEST(ParkourActions, ClimbsNeverRepeatAVariant) {
  PlayerRig rig;
  std::string previous;
  std::set<std::string> seen;
  for (int i = 0; i < 12; ++i) {
    rig.pc->DoParkour({0, 0, 1}, kWallNormal, State::climb);
    for (int f = 0; f < 10 && !rig.Field<bool>("pMove"); ++f)
      rig.step();
    const std::string variant = Action(*rig.anim);
    SCOPED_TRACE(variant);
    const int n = rig.pw.w->settings().get("climbInt");
    EXPECT_EQ(variant, "Climb_" + std::to_string(n + 1));
    EXPECT_NE(variant, previous);
    seen.insert(variant);
    previous = variant;
    rig.Settle();
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Climb_1", "Climb_2", "Climb_3"}));
}

TEST(ParkourActions, ClimbOverTakesHoldAtOnceAndFollowsItsFix) {
  PlayerRig rig;
  rig.pc->DoParkour({0, 0, 1}, kWallNormal, State::climbOver);
  EXPECT_TRUE(rig.Field<bool>("pMove"));
  EXPECT_TRUE(rig.Field<bool>("pRot"));
  EXPECT_FALSE(rig.mover->enabled());
  EXPECT_EQ(rig.Field<float>("pSpeed"), 20);
  rig.step();
  EXPECT_EQ(Action(*rig.anim), "ClimbOver");
  EXPECT_EQ(rig.pc->currentFix, fr::Vec2(0.3f, 0.5f));
  rig.step(8);
  // 0.3 m further into the obstacle than the top point and 0.5 m above it.
  EXPECT_LT(fr::distance(rig.player->transform().position(), fr::Vec3(0, 0.5f, 1.3f)), 1e-4f);
  rig.Settle();
}

TEST(ParkourActions, StepVariants) {
  struct Case {
    const char* what;
    bool grounded;
    float moveY;
  };
  const Case cases[] = {{"airborne", false, 0.8f},
                        {"standing", true, 0.05f},
                        {"moving", true, 0.8f},
                        {"moving again", true, 0.8f},
                        {"moving once more", true, 0.8f}};
  PlayerRig rig;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rig.ground->isGrounded = c.grounded;
    rig.anim->set_float("moveY", c.moveY);
    const int before = rig.pw.w->settings().get("stepInt", -1);
    rig.pc->DoParkour({0, 0.5f, 1}, kWallNormal, State::step);
    EXPECT_EQ(rig.Field<float>("pSpeed"), 9);
    EXPECT_FALSE(rig.mover->enabled());
    rig.step();
    std::string expected;
    if (!c.grounded) {
      expected = "StepUp_1";
    } else if (c.moveY < 0.1f) {
      expected = "StepUp_2";
    } else {
      const int n = rig.pw.w->settings().get("stepInt");
      EXPECT_NE(n, before);
      expected = n == 0 ? "StepUp_3" : "StepUp_1";
    }
    EXPECT_EQ(Action(*rig.anim), expected);
    rig.ground->isGrounded = true;
    rig.Settle();
  }
}

TEST(ParkourActions, SlideVariantsAndTheSlideWithoutAnimation) {
  const char* kByDraw[] = {"Slide_4", "Slide_2", "Slide_3", "Slide_2", "Slide_5"};
  PlayerRig rig;
  std::set<int> seen;
  for (int attempt = 0; attempt < 40 && seen.size() < 6; ++attempt) {
    // With 4 stored, a repeated draw steps up to 5.
    rig.pw.w->settings().set("slideInt", attempt % 2 == 0 ? 4 : 0);
    rig.pc->DoParkour({0, 0, 1}, kWallNormal, State::slide);
    std::vector<std::string> actions;
    int pulled = 0;
    bool moverBack = false;
    for (int i = 0; i < 200 && !moverBack; ++i) {
      rig.step();
      actions.push_back(Action(*rig.anim));
      if (rig.Field<bool>("pMove")) ++pulled;
      moverBack = pulled > 0 && rig.mover->enabled();
    }
    ASSERT_TRUE(moverBack);
    EXPECT_EQ(rig.Field<float>("pSpeed"), 14.5f);
    const int n = rig.pw.w->settings().get("slideInt");
    SCOPED_TRACE(n);
    seen.insert(n);
    // 0.15 s of hold: nine frames at 60 per second, give or take the frame of the wait's end.
    EXPECT_GE(pulled, 8);
    EXPECT_LE(pulled, 10);
    if (n == 5) {
      for (const std::string& a : actions)
        EXPECT_EQ(a, "Null");
      // Nothing to wait for: the mover returns right after the let-go.
      EXPECT_LE(static_cast<int>(actions.size()), pulled + 6);
    } else {
      ASSERT_GE(n, 0);
      ASSERT_LT(n, 5);
      EXPECT_NE(std::find(actions.begin(), actions.end(), kByDraw[n]), actions.end());
    }
    rig.Settle();
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST(ParkourActions, GetParkourInfoForwardsTheLastVerdict) {
  PlayerRig rig;
  ParkourInfo& probe = *rig.probe;
  probe.layers = fr::LayerMask{1u << 0};
  probe.step1Ray = {1.5f, 1.2f};
  probe.SSLimitClimbOver = 0.3f;
  probe.climb = {2.6f, 3.6f};
  fr::GameObject& block = rig.pw.Box("Block", {-3, 0, 1}, {3, 2, 4});
  rig.step();
  ASSERT_EQ(probe.state, State::climb);

  // The block goes, but no probe runs before the call: the old verdict is handed on.
  rig.pw.w->destroy(block);
  probe.GetParkourInfo();
  EXPECT_EQ(rig.Field<State>("pStateTemp"), State::climb);
  EXPECT_LT(fr::distance(rig.Field<fr::Vec3>("pPoint"), fr::Vec3(0, 2, 1.5f)), 1e-4f);
  EXPECT_LT(fr::distance(rig.Field<fr::Vec3>("pNormal"), kWallNormal), 1e-4f);
  EXPECT_LT(fr::distance(rig.Point().position(), fr::Vec3(0, 2, 1.5f)), 1e-4f);
  EXPECT_LT(fr::distance(rig.Point().forward(), fr::vec3::forward), 1e-4f);
  EXPECT_FALSE(rig.pc->isJumping);
}

TEST(ParkourFix, SetsTheFixOfThePlayerOnItsOwnObjectOnly) {
  PlayerRig rig;
  // A figure without a PlayerController playing the same state is left alone.
  fr::GameObject& other = rig.pw.w->create_object("Other");
  fr::Animator& otherAnim = other.add_component<fr::Animator>();
  otherAnim.set_controller(rig.anim->controller());
  rig.pc->currentFix = {9, 9};
  otherAnim.cross_fade("ClimbOver", 0);
  rig.step();
  EXPECT_EQ(otherAnim.current_state(1).name, "ClimbOver");
  EXPECT_EQ(rig.pc->currentFix, fr::Vec2(9, 9));

  rig.anim->cross_fade("ClimbOver", 0);
  rig.step();
  EXPECT_EQ(rig.pc->currentFix, fr::Vec2(0.3f, 0.5f));
}

}  // namespace
}  // namespace game

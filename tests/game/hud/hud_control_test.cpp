#include "game/hud/hud_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/hud/emotes.h"
#include "platform/sound.h"
#include "platform/ui.h"
#include "tests/game/hud/hud_world.h"

namespace game::test {
namespace {

using fr::test::kDt;

// Holds the stick in a sector for a while, then lets go.
void Push(HudWorld& h, float x, float y, float seconds) {
  // Returns before a frame has seen the released stick. Callers can still check the selection and
  // the shown wheel, and must step once more before the emote counts as played.
  h.hold_stick(x, y);
  h.w.run_for(seconds);
  h.let_go();
}

TEST(EmoteWheel, AReleaseBeyondHalfPlaysTheSelectedEmoteOnceAndAFlickPlaysNothing) {
  HudWorld h;
  Push(h, -1, 0, 0.5f);  // left: Dance
  EXPECT_EQ(h.selected(), 3);
  EXPECT_GT(h.wheel_alpha(), 0.9f);
  EXPECT_EQ(h.hud->emoteHeader->text, "Dance");
  EXPECT_EQ(h.hud->emoteInfoer->text, "Perform some dance moves");
  // This is the first frame after the release, and the one in which the emote starts.
  h.w.step();
  EXPECT_EQ(h.played("Rapping_1"), 1);
  h.w.run_for(1);
  EXPECT_EQ(h.played_any(), 1) << "once per release";
  EXPECT_EQ(h.selected(), kNoEmote);
  EXPECT_EQ(h.wheel_alpha(), 0);
  EXPECT_FALSE(h.hud->EmoteInfo->active_self());
  // The wheel grows from 0.4 the next time it shows.
  EXPECT_EQ(h.hud->emoteWheel->transform().local_scale(), fr::Vec3(0.4f));

  // Three frames of a push do not bring the smoothed stick beyond 0.5: nothing plays.
  Push(h, 1, 0, 3 * kDt);
  // The push lasted 3/60 = 0.05 s. The long wait after it would expose an emote that started late,
  // so the total must stay at 1.
  h.w.run_for(1);
  EXPECT_EQ(h.played_any(), 1);

  Push(h, 1, 0, 0.5f);  // right: Insult
  h.w.run_for(0.5f);
  EXPECT_EQ(h.played("Insult_1"), 1);
  EXPECT_EQ(h.played_any(), 2);
}

// Each point is held exactly (the smoothed stick sits on it) from a given selection.
TEST(EmoteWheel, SectorsInTheirOrderWithTheBordersBelongingToNoTestThatDoesNotHold) {
  // Here from is the selection before the frame and expected the one after it. Where no sector
  // holds, the two are equal, which shows the old selection was kept and not replaced by a
  // default.
  struct Case {
    float x, y;
    int from, expected;
  };
  // The border rows lie just outside the dead zone: (0.45, 0.25) has length of about 0.515, so it
  // tests the sector limits and not the 0.5 threshold.
  const Case cases[] = {
      {0, 0.6f, 3, 0},       {-0.6f, 0.6f, 3, 1}, {0.6f, 0.6f, 3, 2}, {-0.6f, 0, 0, 3},
      {0.6f, 0, 3, 4},       {0.6f, -0.6f, 3, 5}, {0, -0.6f, 3, 6},   {-0.6f, -0.6f, 3, 7},
      {0.3f, 0.6f, 3, 2},                         // both Greet and Cheer hold: the later Cheer wins
      {0.3f, -0.6f, 3, 5},                        // both Laugh and Pacify hold: Pacify wins
      {0.45f, 0.25f, 3, 3},                       // exactly on y = 0.25: no test holds
      {0.45f, -0.25f, 3, 3},                      // exactly on y = -0.25
      {-0.45f, 0.25f, 1, 1}, {0.5f, 0.6f, 4, 2},  // x = 0.5 ends Greet's range; only Cheer's holds
      {-0.4f, 0.6f, 3, 3},  // the gap between Greet and Flirt keeps the selection
      {-0.4f, 0.6f, 6, 6},   {0.1f, 0.3f, 3, 3},  // inside 0.5: nothing selected, the selection is
                                                  // dropped
  };
  for (const Case& c : cases) {
    HudWorld h;
    // Presetting the selection, and the smoothed stick to the same point as the raw one, leaves
    // the smoothing nothing to move. A single step then judges exactly this point.
    h.state<int>("eCount") = c.from;
    h.state<fr::Vec2>("inputEmote") = {c.x, c.y};
    h.hold_stick(c.x, c.y);
    h.w.step();
    // Of the rows, (0.1, 0.3) alone fails this test: its length is about 0.316, so the selection
    // stays at 3.
    const int expected = glm::length(fr::Vec2(c.x, c.y)) > 0.5f ? c.expected : c.from;
    EXPECT_EQ(h.selected(), expected) << c.x << ", " << c.y << " from " << c.from;
    EXPECT_EQ(h.state<fr::Vec2>("inputEmote"), fr::Vec2(c.x, c.y)) << "held exactly";
  }
}

// Every sector shows its emote's name and description, as the wheel's panel reads them.
TEST(EmoteWheel, EverySectorShowsItsEmotesNameAndDescription) {
  struct Case {
    float x, y;
    int emote;
    const char* header;
    const char* description;
  };
  const Case cases[] = {
      {0, 0.6f, 0, "Greet", "Greet people around you"},
      {-0.6f, 0.6f, 1, "Flirt", "Act in a flirtatious fashion"},
      {0.6f, 0.6f, 2, "Cheer", "Show cheerfulness"},
      {-0.6f, 0, 3, "Dance", "Perform some dance moves"},
      {0.6f, 0, 4, "Insult", "Insult people in your surroundings"},
      {0.6f, -0.6f, 5, "Pacify", "Try to calm down people in the vicinity"},
      {0, -0.6f, 6, "Laugh", "Laugh out loud"},
      {-0.6f, -0.6f, 7, "Mock", "Mock people nearby"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    HudWorld h;
    h.state<int>("eCount") = kNoEmote;
    h.state<fr::Vec2>("inputEmote") = {c.x, c.y};
    h.hold_stick(c.x, c.y);
    h.w.step();
    ASSERT_EQ(h.selected(), c.emote);
    EXPECT_TRUE(h.hud->EmoteInfo->active_self());
    EXPECT_EQ(h.hud->emoteHeader->text, c.header);
    EXPECT_EQ(h.hud->emoteInfoer->text, c.description);
  }
}

// A selection dropped by bringing the stick back inside one half keeps the wheel up until the
// smoothed stick has nearly returned (below 0.02); only then does it fade.
TEST(EmoteWheel, TheWheelStaysUpUntilTheStickHasNearlyReturned) {
  HudWorld h;
  h.hold_stick(-1, 0);
  h.w.run_for(0.5f);
  ASSERT_EQ(h.selected(), 3);
  h.hold_stick(-0.3f, 0);
  h.w.run_for(1);
  EXPECT_EQ(h.selected(), kNoEmote) << "the selection is dropped inside one half";
  EXPECT_FALSE(h.state<bool>("eActive"));
  EXPECT_EQ(h.wheel_alpha(), 1) << "but the wheel stays up";
  h.let_go();
  int shownFrames = 0;
  for (int i = 0; i < 120; ++i) {
    const float before = h.wheel_alpha();
    h.w.step();
    const float smoothed = glm::length(h.state<fr::Vec2>("inputEmote"));
    if (smoothed >= 0.02f) {
      ++shownFrames;
      EXPECT_EQ(h.wheel_alpha(), 1) << "frame " << i;
    } else {
      EXPECT_LT(h.wheel_alpha(), std::max(before, 1e-6f)) << "fading from frame " << i;
      EXPECT_FALSE(h.state<bool>("eActive2"));
    }
  }
  EXPECT_GT(shownFrames, 10);
  EXPECT_EQ(h.wheel_alpha(), 0);
}

TEST(EmoteWheel, AtStartPushingUpSelectsNothingUntilAnotherSectorWasChosen) {
  HudWorld h;
  h.hold_stick(0, 1);
  h.w.run_for(0.5f);
  EXPECT_FALSE(h.state<bool>("eActive"));
  EXPECT_EQ(h.wheel_alpha(), 0) << "Greet is already the selection: the wheel stays hidden";
  EXPECT_FALSE(h.hud->Selected_Emote[0]->active_self());
  // Moving to Dance makes the next push up a change from 3 to 0, and that change is what brings up
  // the wheel and Greet's highlight.
  h.hold_stick(-1, 0);
  h.w.run_for(0.5f);
  EXPECT_EQ(h.selected(), 3);
  h.hold_stick(0, 1);
  h.w.run_for(0.5f);
  EXPECT_EQ(h.selected(), 0);
  EXPECT_TRUE(h.state<bool>("eActive"));
  EXPECT_TRUE(h.hud->Selected_Emote[0]->active_self());
  EXPECT_FALSE(h.hud->Selected_Emote[3]->active_self());
  EXPECT_EQ(h.hud->emoteHeader->text, "Greet");
}

// Pushing up from the start leaves the wheel hidden, yet the release must still play: playback
// depends on the push and the selection, not on the wheel being visible.
TEST(EmoteWheel, AReleaseBeyondHalfInTheFirstStatePlaysGreet) {
  HudWorld h;
  Push(h, 0, 1, 0.5f);
  h.w.step();
  EXPECT_EQ(h.played("Greet_1"), 1);
}

// The keys and the gamepad's right stick play an emote once per push, on letting go, as the
// on-screen stick does.
TEST(EmoteWheel, KeysAndTheGamepadStickPlayOncePerPush) {
  struct Source {
    const char* what;
    void (*push)(fr::Input&);
    void (*let_go)(fr::Input&);
  };
  // The gamepad axis is let go to 0.05 and not to 0, so a stick that rests slightly off centre
  // must still count as released.
  const Source sources[] = {
      {"key", [](fr::Input& in) { in.set_key("L", true); },
       [](fr::Input& in) { in.set_key("L", false); }},
      {"gamepad", [](fr::Input& in) { in.set_gamepad_axis("RightX", 1); },
       [](fr::Input& in) { in.set_gamepad_axis("RightX", 0.05f); }},
  };
  for (const Source& s : sources) {
    HudWorld h;
    // The second push picks the same emote again, which shows that a release rearms the wheel.
    // While push 2 is held the total is still 1, and it becomes 2 after letting go.
    for (int push = 1; push <= 2; ++push) {
      s.push(h.w->input());
      h.w.run_for(1.5f);
      EXPECT_EQ(h.selected(), 4) << s.what;
      EXPECT_EQ(h.played_any(), push - 1) << s.what << ": nothing plays while held";
      s.let_go(h.w->input());
      h.w.run_for(1);
      EXPECT_EQ(h.played("Insult_1"), push) << s.what;
      EXPECT_EQ(h.played_any(), push) << s.what;
    }
  }
}

TEST(DamageOverlay, TwoQuickHitsAddUpToAtMostOneAndRestartTheFade) {
  HudWorld h;
  fr::CanvasGroup* overlay = h.hud->bloodOnScreen.get();
  fr::AudioSource* sound = overlay->get_component<fr::AudioSource>();
  h.hud->BloodOnScreen(1, 0.7f);
  h.w.run_for(0.5f);
  EXPECT_GT(overlay->alpha, 0.2f);
  EXPECT_TRUE(sound->is_playing());
  const float half = sound->volume;
  EXPECT_NEAR(half, 0.5f * 0.7f, 0.03f);
  // The sum uses the first hit's full 0.7, not the 0.35 it has faded to: 0.7 + 0.6 = 1.3 is capped
  // at 1, whereas 0.35 + 0.6 would give 0.95.
  h.hud->BloodOnScreen(2, 0.6f);
  EXPECT_EQ(h.hud->damageValue, 1);
  EXPECT_EQ(h.hud->damageTime, 2);
  h.w.step();
  EXPECT_NEAR(sound->volume, (2 - kDt) / 2, 1e-4f) << "the fade restarts from the second hit";
  // One frame plus 1.9 s is about 1.92 s, just inside the new 2 s fade. The 0.2 s that follow
  // carry it past the end.
  h.w.run_for(1.9f);
  EXPECT_TRUE(sound->is_playing());
  h.w.run_for(0.2f);
  EXPECT_EQ(overlay->alpha, 0);
  EXPECT_EQ(h.hud->damageValue, 0);
  EXPECT_FALSE(sound->is_playing());
}

// The overlay eases at six times the frame time towards the damage's share that is left of the
// hit's time, so it fades out along with the hit.
TEST(DamageOverlay, TheOverlayEasesTowardsTheShareOfTheHitLeft) {
  HudWorld h;
  fr::CanvasGroup* overlay = h.hud->bloodOnScreen.get();
  h.hud->BloodOnScreen(1.5f, 0.8f);
  int frames = 0;
  while (h.hud->damageTime > 0.015f) {
    const float alpha = overlay->alpha, left = h.hud->damageTime;
    h.w.step();
    EXPECT_NEAR(overlay->alpha, fr::lerp(alpha, left / 1.5f * 0.8f, 6 * kDt), 1e-5f)
        << "frame " << frames;
    ++frames;
  }
  EXPECT_NEAR(frames * kDt, 1.5f, 1.5f * kDt);
}

TEST(DamageOverlay, AHitOfFifteenMillisecondsOrLessShowsNothing) {
  // The limit itself belongs to the hits that show nothing, and 0.016 is the nearest case above
  // it.
  for (float time : {0.015f, 0.01f, 0.016f}) {
    HudWorld h;
    h.hud->BloodOnScreen(time, 0.5f);
    h.w.step();
    const bool shows = time > 0.015f;
    EXPECT_EQ(h.hud->bloodOnScreen->alpha > 0, shows) << time;
    EXPECT_EQ(h.hud->damageValue, shows ? 0.5f : 0) << time;
  }
}

TEST(ControlGroups, SwapOverAnEighthOfASecondAndTheHiddenGroupIsBlockedAtOnce) {
  HudWorld h;
  h.w.step();
  fr::CanvasGroup* player = h.hud->playerControls.get();
  fr::CanvasGroup* drone = h.hud->droneControls.get();
  EXPECT_EQ(player->alpha, 1);
  EXPECT_EQ(drone->alpha, 0);
  EXPECT_EQ(h.hud->droneActive->color, (fr::Color{0, 0, 0, 0}));
  const fr::Vec2 jump =
      h.w->find_path("HUD/PlayerControls/JumpButton")->get_component<fr::UiRect>()->screen_center();

  // The live group takes a finger on its Jump button.
  h.w.feed([jump](fr::Input& in) { in.touch_event(1, fr::TouchPhase::began, jump); });
  h.w.step();
  EXPECT_TRUE(h.w->input().button("Jump"));
  h.w.feed([jump](fr::Input& in) { in.touch_event(1, fr::TouchPhase::ended, jump); });
  // Lets the button come up before the swap, so that a later press could come from the second
  // finger alone.
  h.w.step(2);

  h.drone->isActive = true;
  h.w.step();
  EXPECT_TRUE(drone->interactable && drone->blocks_raycasts);
  EXPECT_FALSE(player->interactable || player->blocks_raycasts);
  // A full swap in 0.125 s means 8 units of alpha per second, so one frame at 60 per second takes
  // off about 0.133.
  EXPECT_NEAR(player->alpha, 1 - 8 * kDt, 1e-5f);
  EXPECT_EQ(h.hud->droneActive->color, (fr::Color{0, 0.6525083f, 0.8584906f, 1}));
  // A finger on the fading Jump button presses nothing.
  h.w.feed([jump](fr::Input& in) { in.touch_event(2, fr::TouchPhase::began, jump); });
  h.w.step();
  EXPECT_FALSE(h.w->input().button("Jump"));
  // After 7 frames the fade has covered 7 * 8/60 = 0.933, leaving the player group at about 0.067.
  // The eighth frame would overshoot to 1.067, so the exact 0 and 1 below also check the clamping.
  h.w.step(5);  // 7 frames: 7/60 s
  EXPECT_GT(player->alpha, 0);
  EXPECT_LT(drone->alpha, 1);
  h.w.step();  // 8 frames: past 0.125 s
  EXPECT_EQ(player->alpha, 0);
  EXPECT_EQ(drone->alpha, 1);

  h.drone->isActive = false;
  h.w.step();
  EXPECT_TRUE(player->interactable && player->blocks_raycasts);
  EXPECT_FALSE(drone->interactable || drone->blocks_raycasts);
  h.w.step(8);
  EXPECT_EQ(player->alpha, 1);
  EXPECT_EQ(drone->alpha, 0);
}

TEST(Notices, OverlappingNoticesHideWhenTheEarlierWaitEnds) {
  HudWorld h;
  // The routine runs up to its wait as soon as it is started, so the notice shows without a step.
  h.pc->start_routine(h.hud->notify(1, 2));
  EXPECT_TRUE(h.hud->DroneError->active_self());
  EXPECT_FALSE(h.hud->DroneCallBack->active_self());
  h.w.run_for(1);
  h.pc->start_routine(h.hud->notify(0, 3));
  EXPECT_TRUE(h.hud->DroneCallBack->active_self());
  EXPECT_FALSE(h.hud->DroneError->active_self());
  // The time is now about 2.05 s. The second notice would last until 4 s by itself, but the first
  // one's wait, over at 2 s, hides both objects.
  h.w.run_for(1.05f);
  EXPECT_FALSE(h.hud->DroneCallBack->active_self()) << "the first notice's wait ended";
  EXPECT_FALSE(h.hud->DroneError->active_self());
  // An index other than 0 and 1 shows neither object.
  h.pc->start_routine(h.hud->notify(5, 1));
  EXPECT_FALSE(h.hud->DroneCallBack->active_self() || h.hud->DroneError->active_self());
}

TEST(PlayerEmotes, EveryIndexPlaysItsStateAndOthersNothing) {
  HudWorld h;
  h.w.step();
  const char* states[] = {"Greet_1",  "Flirt_1",  "Cheer_1", "Rapping_1",
                          "Insult_1", "Pacify_1", "Laugh_1", "Laugh_1"};
  // Runs one past both ends of the valid range 0 to 7, so that a bad index is shown to leave the
  // count unchanged.
  for (int e = -1; e <= 8; ++e) {
    const int before = h.played_any();
    h.pc->DoEmotes(e);
    h.w.step();
    if (e < 0 || e > 7) {
      EXPECT_EQ(h.played_any(), before) << e;
      continue;
    }
    EXPECT_EQ(h.played_any(), before + 1) << e;
    EXPECT_GE(h.played(states[e]), 1) << e;
  }
  // Indexes 6 and 7 share this state, so the second request must enter it again although the laugh
  // was the last state played.
  EXPECT_EQ(h.played("Laugh_1"), 2) << "Mock plays the laugh";
}

}  // namespace
}  // namespace game::test

// The player's footsteps, fence rattles and breathing as the player jogs, sprints, stops,
// climbs, jumps and hands control to the drone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/sound/sound_world.h"

namespace game::test {
namespace {

using Ground = PlayerSound::Ground;

// Jogs (or sprints) forward from the origin until the footsteps are at full volume and pace.
void JogUntilHeard(SoundWorld& s, bool sprint = false) {
  // The stick and the button stay held after this returns, so callers go on with a moving player.
  s.stick(0, 1);
  if (sprint) s.world().input().set_virtual_button("Run", true);
  s.step(90);
}

// The layers Ground, Default and Obstacle all count as Ground::other. In an entry's pitch, x is
// the jogging pace and y the sprinting one, and just one of isWalking and isRunning is set.
TEST(PlayerSound, JoggingPlaysTheGroundsClipAtItsVolumeAndPace) {
  struct Case {
    const char* layer;
    Ground ground;
    bool sprint;
  };
  const Case cases[] = {
      {"Ground", Ground::other, false}, {"Default", Ground::other, true},
      {"Metal", Ground::metal, false},  {"Wood", Ground::wood, true},
      {"Prop", Ground::prop, false},    {"Obstacle", Ground::other, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layer) + (c.sprint ? " sprinting" : " jogging"));
    SoundWorld s(floor_box(c.layer), {0, 0, 0});
    JogUntilHeard(s, c.sprint);
    const PlayerSound::audioInfo& e = s.ground(c.ground);
    EXPECT_EQ(s.footStep->clip(), e.clips);
    EXPECT_TRUE(s.footStep->is_playing());
    EXPECT_NEAR(s.footStep->volume, e.volume, 0.02f);
    EXPECT_NEAR(s.footStep->pitch, c.sprint ? e.pitch.y : e.pitch.x, 0.02f);
    EXPECT_EQ(s.soundState<bool>("isRunning"), c.sprint);
    EXPECT_EQ(s.soundState<bool>("isWalking"), !c.sprint);
  }
}

// Each action must take the volume down while the source plays on. The player is already jogging
// when it happens, so the fade is measured from a level above 0.4.
TEST(PlayerSound, StandingClimbingJumpingOrTheDroneFadeTheFootstepsOut) {
  struct Case {
    const char* what;
    void (*act)(SoundWorld&);
  };
  const Case cases[] = {
      {"standing still", [](SoundWorld& s) { s.stick(0, 0); }},
      {"climbing", [](SoundWorld& s) { s.anim->play("Climb_1", 1); }},
      {"jumping", [](SoundWorld& s) { s.press("Jump"); }},
      {"flying the drone", [](SoundWorld& s) { s.pc->controlable = false; }},
      {"sitting down for the drone", [](SoundWorld& s) { s.anim->play("StartDrone", 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundWorld s(floor_box(), {0, 0, 0});
    JogUntilHeard(s);
    const float heard = s.footStep->volume;
    ASSERT_GT(heard, 0.4f);
    c.act(s);
    // The lowest volume counts, not the last: a jump may land within the 48 frames and bring the
    // steps back.
    float quietest = heard;
    for (int i = 0; i < 48; ++i) {
      s.step();
      quietest = std::min(quietest, s.footStep->volume);
    }
    EXPECT_LT(quietest, 0.05f * heard) << "still heard 0.8 s later";
    EXPECT_TRUE(s.footStep->is_playing()) << "the loop runs on silently";
  }
}

// The landing state is on layer 1, like the climb that silences the steps, so a busy layer alone
// must not mute them. The stick is still held while it plays.
TEST(PlayerSound, LandingFromAJumpKeepsTheFeetFree) {
  SoundWorld s(floor_box(), {0, 0, 0});
  JogUntilHeard(s);
  s.anim->play("Jog_Jump_Land", 1);
  s.step(10);
  EXPECT_GT(s.footStep->volume, 0.4f);
}

TEST(PlayerSound, ConcreteToWoodSwitchesTheClipOnceAndRestartsItStayingOnWoodDoesNot) {
  // Concrete up to z = 3, wood beyond, flush.
  SoundWorld s(level_box("Concrete", {-5, -1, -5}, {5, 0, 3}) + "," +
                   level_box("Deck", {-5, -1, 3}, {5, 0, 30}, "Wood"),
               {0, 0, 0});
  s.stick(0, 1);
  std::vector<std::string> clips{s.footClip()};
  // The serial changes when the source is started, so it also shows a restart of the same clip,
  // which the clip's name would hide.
  uint32_t serial = s.footStep->start_serial();
  int restarts = 0;
  float woodTime = 0;
  for (int i = 0; i < 240; ++i) {
    s.step();
    if (s.footClip() != clips.back()) clips.push_back(s.footClip());
    if (s.footStep->start_serial() != serial) ++restarts, serial = s.footStep->start_serial();
    if (clips.back() == "footsteps_wood_loop") woodTime += fr::test::kDt;
  }
  ASSERT_GT(s.position().z, 5) << "the player never reached the deck";
  EXPECT_EQ(clips, (std::vector<std::string>{"footsteps_concrete_loop", "footsteps_wood_loop"}));
  EXPECT_EQ(restarts, 1);
  // Longer than one pass of the wood loop, so a restart at the loop's end would have been counted
  // too.
  ASSERT_GT(woodTime, 1.5f);
  // The loop has run on since the switch (it is 1.4 s long and loops).
  EXPECT_TRUE(s.footStep->is_playing());
}

// Sprints into an obstacle 1.5 m ahead and counts the rattles.
struct FenceRun {
  int rattles = 0;
  bool overlapped = false;  // a rattle started before the last one had played to its end
};

// Run is held whatever the stick, so a half stick is what makes the player walk. The obstacle is
// 0.1 m thick with its front at z = 1.5.
FenceRun SprintInto(const std::string& name, float stick, float seconds) {
  SoundWorld s(floor_box() + "," + level_box(name, {-3, 0, 1.5f}, {3, 2, 1.6f}), {0, 0, 0});
  s.stick(0, stick);
  s.world().input().set_virtual_button("Run", true);
  FenceRun run;
  uint32_t serial = s.fence->start_serial();
  // Before time zero, so the first rattle cannot count as an overlap.
  double lastEnd = -1;
  for (int i = 0; i < static_cast<int>(seconds / fr::test::kDt); ++i) {
    s.step();
    if (s.fence->start_serial() != serial) {
      serial = s.fence->start_serial();
      ++run.rattles;
      const double now = s.world().time().unscaled_time;
      if (now < lastEnd) run.overlapped = true;
      lastEnd = now + s.fence->playback_length();
    }
  }
  // The player's middle stops short of the front at 1.5, so 0.9 shows that it came close. Without
  // this, a count of zero could mean that it never arrived.
  EXPECT_GT(s.position().z, 0.9f) << "the player never reached the obstacle";
  return run;
}

TEST(PlayerSound, SprintingIntoAFenceRattlesItOnceAtATime) {
  // The rattles last 1 to 1.2 s: in the first second one, then the next only after it.
  FenceRun first = SprintInto("Yard_FENCE_Panel", 1, 1.6f);
  EXPECT_EQ(first.rattles, 1);
  FenceRun longer = SprintInto("Yard_FENCE_Panel", 1, 3.4f);
  EXPECT_GE(longer.rattles, 2) << "pushing on into the fence rattles it again";
  EXPECT_LE(longer.rattles, 3);
  EXPECT_FALSE(longer.overlapped);
}

// Two ways to stay silent: another name at full speed, and a fence at half stick. The slower
// player gets 3 s to arrive.
TEST(PlayerSound, OnlyAFenceRunIntoFastRattles) {
  EXPECT_EQ(SprintInto("Wall", 1, 2).rattles, 0) << "not a fence";
  EXPECT_EQ(SprintInto("fence", 0.5f, 3).rattles, 0) << "walking, not running";
}

// On the move, the breathing eases at three times the frame time towards its level and pitch
// (0.15 and 0.85 jogging, 0.25 and 0.99 sprinting) and the footsteps at nine times towards the
// ground's volume; stopped, the footsteps fade at nine times and, after the rest, the breathing
// at twice the frame time.
TEST(PlayerSound, BreathingAndFootstepsEaseAtTheirRatesTowardsTheirLevels) {
  using fr::test::kDt;
  for (const bool sprint : {false, true}) {
    SCOPED_TRACE(sprint ? "sprinting" : "jogging");
    SoundWorld s(floor_box(), {0, 0, 0});
    s.stick(0, 1);
    s.world().input().set_virtual_button("Run", sprint);
    const float groundVolume = s.ground(Ground::other).volume;
    int moving = 0, inPace = 0, stopped = 0, faded = 0;
    for (int i = 0; i < 600; ++i) {
      if (i == 150) {
        s.stick(0, 0);
        s.world().input().set_virtual_button("Run", false);
      }
      const float volume = s.breathing->volume, pitch = s.breathing->pitch;
      const float feet = s.footStep->volume;
      const float rested = s.soundState<float>("breathCooldown");
      const float rest = s.soundState<float>("lastRandomBreath");
      s.step();
      const bool running = s.soundState<bool>("isRunning");
      if (running || s.soundState<bool>("isWalking")) {
        ++moving;
        inPace += running == sprint;
        EXPECT_NEAR(s.breathing->volume, fr::lerp(volume, running ? 0.25f : 0.15f, 3 * kDt), 1e-6f)
            << "frame " << i;
        EXPECT_NEAR(s.breathing->pitch, fr::lerp(pitch, running ? 0.99f : 0.85f, 3 * kDt), 1e-6f)
            << "frame " << i;
        EXPECT_NEAR(s.footStep->volume, fr::lerp(feet, groundVolume, 9 * kDt), 1e-6f)
            << "frame " << i;
      } else if (i > 150) {
        ++stopped;
        EXPECT_NEAR(s.footStep->volume, fr::lerp(feet, 0, 9 * kDt), 1e-6f) << "frame " << i;
        const bool fading = rested > rest;
        faded += fading;
        EXPECT_NEAR(s.breathing->volume, fading ? fr::lerp(volume, 0, 2 * kDt) : volume, 1e-6f)
            << "frame " << i;
        EXPECT_EQ(s.breathing->pitch, pitch) << "frame " << i;
      }
    }
    EXPECT_GT(inPace, 100);
    EXPECT_GT(moving, 120);
    EXPECT_GT(stopped, 400);
    EXPECT_GT(faded, 0);
  }
}

// The fence is heard when it lies within the mover's radius and 0.15 m more ahead of the chest.
TEST(PlayerSound, AFenceIsHeardWithinTheMoversRadiusAndAHandSpanMore) {
  struct Case {
    float beyond;  // the fence's face beyond the mover's radius
    bool heard;
  };
  for (const Case c : {Case{0.14f, true}, Case{0.16f, false}}) {
    SCOPED_TRACE(c.beyond);
    SoundWorld s(floor_box(), {0, 0, 0});
    const float face = s.mover->radius() + c.beyond;
    fr::GameObject& fence = s.world().create_object("Yard_Fence");
    fence.transform().set_position({0, 1, face + 0.05f});
    fence.add_component<fr::BoxCollider>().set_size({6, 2, 0.1f});
    // The runner stands still, pushing as hard as a sprint: no locomotion and no root motion.
    s.pc->controlable = false;
    s.anim->set_apply_root_motion(false);
    for (int i = 0; i < 10; ++i) {
      s.anim->set_float("moveY", 1);
      s.step();
    }
    EXPECT_EQ(s.fence->is_playing(), c.heard);
    EXPECT_FLOAT_EQ(s.position().z, 0) << "the runner stayed where it was";
  }
}

// After a stop the breathing holds its level for a rest of at least 1 s. Moving again within it,
// here after 45 frames or 0.75 s, brings breathCooldown back to 0 before any fade.
TEST(PlayerSound, AShortStopKeepsTheBreathingAndDrawsANewRest) {
  SoundWorld s(floor_box(), {0, 0, 0});
  JogUntilHeard(s);
  s.step(120);
  const float level = s.breathing->volume;
  ASSERT_GT(level, 0.1f) << "jogging breathes";
  const float rest = s.soundState<float>("lastRandomBreath");
  ASSERT_GE(rest, 1.0f);
  // Stopping for less than the shortest rest.
  s.stick(0, 0);
  // Carried through the stop and the jog after it, so a dip when the player sets off again would
  // show as well.
  float lowest = level;
  for (int i = 0; i < 45; ++i) {
    s.step();
    lowest = std::min(lowest, s.breathing->volume);
  }
  EXPECT_GT(s.soundState<float>("breathCooldown"), 0) << "resting";
  s.stick(0, 1);
  for (int i = 0; i < 60; ++i) {
    s.step();
    lowest = std::min(lowest, s.breathing->volume);
  }
  EXPECT_GE(lowest, level - 0.001f) << "the breathing dipped";
  EXPECT_EQ(s.soundState<float>("breathCooldown"), 0);
  EXPECT_NE(s.soundState<float>("lastRandomBreath"), rest) << "no new rest drawn";
}

TEST(PlayerSound, TheDefaultRangeFadesTheBreathingOneToFiveSecondsAfterAStop) {
  float earliest = 1e9f, latest = 0;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    SoundWorld s(floor_box(), {0, 0, 0});
    // Reseeded before the first step, so the rests drawn while playing follow from the seed.
    s.world().random().reseed(seed);
    JogUntilHeard(s);
    s.step(60);
    s.stick(0, 0);
    // From the first frame the player no longer jogs.
    while (s.soundState<bool>("isWalking"))
      s.step();
    const float level = s.breathing->volume;
    const float rest = s.soundState<float>("lastRandomBreath");
    float fadeStart = -1, t = 0;
    // Six seconds is past the longest rest of 5 s, so fadeStart stays -1 only if no fade came.
    for (int i = 0; i < 6 * 60 && fadeStart < 0; ++i) {
      s.step();
      t += fr::test::kDt;
      if (s.breathing->volume < level) fadeStart = t;
    }
    ASSERT_GT(fadeStart, 0) << "the breathing never faded";
    EXPECT_GE(fadeStart, 1.0f);
    EXPECT_LE(fadeStart, 5.0f + 2 * fr::test::kDt);
    EXPECT_NEAR(fadeStart, rest, 2.5f * fr::test::kDt) << "fades after the drawn rest";
    earliest = std::min(earliest, fadeStart);
    latest = std::max(latest, fadeStart);
    s.step(120);
    EXPECT_LT(s.breathing->volume, 0.05f * level) << "dies away";
  }
  // With a fixed rest the six seeds would fade at nearly the same time.
  EXPECT_GT(latest - earliest, 0.5f) << "the rest is drawn, not fixed";
}

// The player's landing states carry their sounds: a jump from a jog lands with one of the
// landing clips, played at the camera.
TEST(PlayerSound, AJumpLandsWithALandingSoundAtTheCamera) {
  SoundWorld s(floor_box(), {0, 0, 0});
  JogUntilHeard(s);
  ASSERT_EQ(s.camera->transform().child_count(), 0);
  s.press("Jump");
  std::vector<std::string> heard;
  for (int i = 0; i < 90; ++i) {
    s.step();
    // A name is noted when it differs from the last one, so a sound that stays for many frames
    // counts once.
    for (fr::Transform* t : s.camera->transform().children()) {
      const std::string name = t->object().name();
      if (heard.empty() || heard.back() != name) heard.push_back(name);
    }
  }
  ASSERT_EQ(heard.size(), 1u) << "one landing, one sound";
  EXPECT_EQ(heard.front().rfind("land_", 0), 0u) << heard.front();
}

// A climb grabs the ledge with a sound that waits for the hands to reach it.
TEST(PlayerSound, AClimbGrabsTheLedgeWithADelayedSound) {
  SoundWorld s(floor_box() + "," + level_box("Wall", {-3, 0, 1.2f}, {3, 2, 3}), {0, 0, 0});
  s.stick(0, 1);
  s.step(15);
  s.press("Jump");
  bool climbed = false;
  fr::GameObject* grab = nullptr;
  bool waited = false;
  for (int i = 0; i < 60 && !grab; ++i) {
    s.step();
    // The climb may be entered by a cross-fade, where it shows as the next state before it is the
    // current one.
    climbed = climbed || s.anim->current_state(1).name.starts_with("Climb_") ||
              s.anim->next_state(1).name.starts_with("Climb_");
    for (fr::Transform* t : s.camera->transform().children()) {
      if (t->object().name().starts_with("climb_grab_")) grab = &t->object();
    }
    // Read in the frame the sound is first seen; later the delay may have run out.
    if (grab) waited = grab->get_component<fr::AudioSource>()->is_delayed();
  }
  ASSERT_TRUE(climbed) << "the wall was not climbed";
  ASSERT_NE(grab, nullptr) << "no grab sound";
  EXPECT_TRUE(waited) << "the grab sounds at once, before the hands reach the ledge";
}

}  // namespace
}  // namespace game::test

// Sounds of animation states (AudioOnAnimate) and of impacts (PhysicalAudio): what plays, from
// where, and that the temporary objects go once their sound has played to the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_types.h"
#include "game/player/tavon_utility.h"
#include "game/sound/physical_audio.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/sound.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using fr::test::kDt;
using fr::test::TestWorld;

// A dancer whose "Hit" state carries the hook with the given fields, and the main camera.
struct HookWorld {
  // The tests reach the engine through this wrapper: w.step() advances a frame, while w-> goes to
  // the world itself, as in w->find and w->destroy.
  TestWorld w;
  fr::Animator* anim = nullptr;
  fr::GameObject* camera = nullptr;

  // The types are registered before the scene loads because the scene and the controller name
  // theirs by string. The controller can be set only once the Animator exists, and the closing
  // step gives the animator a frame with it before a test enters "Hit".
  explicit HookWorld(const std::string& hookFields) {
    fr::register_game_types();
    // The camera stands away from the origin and is turned, so a sound left at the world origin,
    // or placed without being parented correctly, cannot pass the position checks.
    w.load(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [3, 2, 1], "rotation": [10, 40, 0]},
      {"name": "Dancer", "components": [{"type": "Animator"}]}]})");
    anim = w->find("Dancer")->get_component<fr::Animator>();
    anim->set_controller(
        &w->animation().load_controller("test/hooked.json", Controller(hookFields)));
    camera = w->find("Cam");
    w.step();
  }

  // Static, so the refusal test can build the same JSON without a world. hookFields is a bare list
  // of JSON members; when it is empty the joining comma is dropped too, leaving a hook with
  // nothing but its type.
  static std::string Controller(const std::string& hookFields) {
    return R"({"layers": [{"default": "Idle", "states": [{"name": "Idle", "loop": true},
      {"name": "Hit", "loop": true, "hooks": [{"type": "AudioOnAnimate")" +
           (hookFields.empty() ? "" : ", " + hookFields) + "}]}]}]}";
  }

  // Enters "Hit" (from "Idle") at this frame's animation update.
  void Enter() {
    // Going through "Idle" makes every call a fresh entry, even when "Hit" is already running. One
    // call therefore takes two frames, and a sound from an earlier Enter has run on by that much.
    anim->play("Idle");
    w.step();
    anim->play("Hit");
    w.step();
  }
  // Finds the sounds by parentage alone, in child order, so an older sound stands before a newer
  // one.
  std::vector<fr::AudioSource*> Sounds() const {
    std::vector<fr::AudioSource*> out;
    for (fr::Transform* t : camera->transform().children())
      out.push_back(t->object().get_component<fr::AudioSource>());
    return out;
  }
};

TEST(AudioOnAnimate, EnteringTheStatePlaysOneOfItsClipsFromAnObjectAtTheCamera) {
  HookWorld h(R"("clips": ["land_1", "land_2"], "volume": [0.3, 0.4], "pitch": [0.8, 0.9])");
  std::vector<std::string> heard;
  // Both clips must turn up at least once for the counts after the loop. If the two are drawn
  // evenly, twelve entries miss one of them with a chance of only 2 in 4096.
  for (int i = 0; i < 12; ++i) {
    h.Enter();
    const std::vector<fr::AudioSource*> sounds = h.Sounds();
    ASSERT_EQ(sounds.size(), 1u) << "one sound per entry";
    fr::AudioSource& s = *sounds.front();
    const fr::GameObject& o = s.object();
    const std::string clip = s.clip()->name();
    ASSERT_TRUE(clip == "land_1" || clip == "land_2") << clip;
    heard.push_back(clip);
    // "<clip> <n>", n from 1 to 999.
    ASSERT_EQ(o.name().rfind(clip + " ", 0), 0u) << o.name();
    // Skips the clip name and the space: for "land_1 57" the name has 6 characters, so the number
    // is read from index 7. Text that is no number makes stoi throw, which fails the test as well.
    const int n = std::stoi(o.name().substr(clip.size() + 1));
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 999);
    EXPECT_EQ(o.transform().local_position(), fr::Vec3(0));
    EXPECT_LT(fr::length(o.transform().position() - h.camera->transform().position()), 1e-4f);
    EXPECT_GE(s.volume, 0.3f);
    EXPECT_LE(s.volume, 0.4f);
    EXPECT_GE(s.pitch, 0.8f);
    EXPECT_LE(s.pitch, 0.9f);
    EXPECT_TRUE(s.is_playing());
    // Removes the sound by hand before the next entry. It could still be playing by then, and the
    // next round would count two sounds instead of one.
    h.w->destroy(s.object());
  }
  EXPECT_NE(std::count(heard.begin(), heard.end(), "land_1"), 0);
  EXPECT_NE(std::count(heard.begin(), heard.end(), "land_2"), 0);
}

TEST(AudioOnAnimate, TheTimeScaleShiftsThePitchAgainstIt) {
  HookWorld h(R"("clips": ["land_1"], "pitch": [1, 1])");
  // Set before Enter because the pitch is checked straight after the entry. The range [1, 1] takes
  // chance out of the draw, so the whole shift comes from the time scale: at 0.5 the pitch lies
  // 0.5 above 1.
  h.w->time().time_scale = 0.5f;
  h.Enter();
  ASSERT_EQ(h.Sounds().size(), 1u);
  EXPECT_FLOAT_EQ(h.Sounds().front()->pitch, 1.5f);
}

TEST(AudioOnAnimate, QuickReEntryPlaysASecondIndependentSound) {
  HookWorld h(R"("clips": ["bin_clang_1"])");
  h.Enter();
  // The second entry comes two frames after the first, while the first clip is still sounding. A
  // hook that reused one source would show a single sound here, or two entries with the same play
  // time.
  h.Enter();
  const std::vector<fr::AudioSource*> sounds = h.Sounds();
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_NE(sounds[0], sounds[1]);
  EXPECT_TRUE(sounds[0]->is_playing());
  EXPECT_TRUE(sounds[1]->is_playing());
  EXPECT_GT(sounds[0]->time(), sounds[1]->time()) << "the first runs on from its own start";
}

// Steps until the first sound under the camera is gone, checking that it played to its end
// before it went, and went soon after.
void PlaysWholeThenGoes(HookWorld& h, float expectedPlaying) {
  // A Ref turns false once its object is destroyed, which the loop uses as its end condition. A
  // plain pointer would dangle at that moment.
  const fr::Ref<fr::AudioSource> sound(h.Sounds().front());
  float t = 0, lastPlaying = 0;
  // The limit of 10 seconds turns a sound that is never removed into a failed check instead of an
  // endless loop. The clip with its delay and pitch must stay well below it.
  while (sound && t < 10) {
    // Sampled before the step, so the recorded time can lie up to a frame before the real end. The
    // tolerance of two frames below allows for this.
    if (sound->is_playing()) lastPlaying = t;
    h.w.step();
    t += kDt;
  }
  EXPECT_FALSE(sound) << "never removed";
  EXPECT_NEAR(lastPlaying, expectedPlaying, 2 * kDt) << "cut off or played too long";
  EXPECT_GT(t, lastPlaying) << "removed while still playing";
  EXPECT_LE(t, expectedPlaying + 0.1f + 2 * kDt) << "kept long after its end";
}

TEST(AudioOnAnimate, ADelayedOrSlowedSoundPlaysWholeAndItsObjectGoesAfterIt) {
  struct Case {
    float delay, pitch;
  };
  // Each case makes the sound last longer than its clip, so a removal timed by clip length alone
  // would cut it off. For a clip of 0.6 s the ends would be 0.5 + 0.6 = 1.1 s, 0.6 / 0.5 = 1.2 s
  // and 0.3 + 0.6 / 0.6 = 1.3 s.
  for (const Case c : {Case{0.5f, 1}, Case{0, 0.5f}, Case{0.3f, 0.6f}}) {
    SCOPED_TRACE("delay " + std::to_string(c.delay) + ", pitch " + std::to_string(c.pitch));
    HookWorld h(R"("clips": ["crate_knock_1"], "delay": )" + std::to_string(c.delay) +
                R"(, "pitch": [)" + std::to_string(c.pitch) + ", " + std::to_string(c.pitch) + "]");
    // Counted before the entry, so the comparison at the end covers every object the sound brought
    // along and not just the one holding the source.
    const size_t objects = h.w->object_count();
    h.Enter();
    ASSERT_EQ(h.Sounds().size(), 1u);
    EXPECT_EQ(h.Sounds().front()->is_delayed(), c.delay > 0);
    const float length = h.Sounds().front()->clip()->length();
    PlaysWholeThenGoes(h, c.delay + length / c.pitch);
    h.w.step();
    EXPECT_EQ(h.w->object_count(), objects) << "the temporary objects removed themselves";
  }
}

TEST(AudioOnAnimate, AHookWithoutClipsOrWithANegativeDelayIsRefusedWhenItsControllerLoads) {
  struct Case {
    const char* fields;
    const char* names;
  };
  // A missing clips list gets the same message as an empty one. A null element is named by its
  // index from zero, so the second entry is clips[1].
  const Case cases[] = {
      {R"("clips": [])", "AudioOnAnimate: clips must hold at least one clip"},
      {"", "AudioOnAnimate: clips must hold at least one clip"},
      {R"("clips": ["land_1", null])", "AudioOnAnimate: clips[1] is not set"},
      {R"("clips": ["land_1"], "delay": -1)", "AudioOnAnimate: delay must not be negative"},
  };
  fr::register_game_types();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    TestWorld w;
    try {
      // Loading alone must throw; no animator ever uses the controller. The two searches below
      // check the message in parts, first the place (file, state, layer, hook) and then the
      // reason.
      w->animation().load_controller("test/hooked.json", HookWorld::Controller(c.fields));
      ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("test/hooked.json: state \"Hit\" (layer 0): hooks[0]"), std::string::npos)
          << what;
      EXPECT_NE(what.find(c.names), std::string::npos) << what;
    }
  }
}

// A prop with PhysicalAudio (impacts above 2 m/s sound) over a floor.
struct PropWorld {
  TestWorld w;
  fr::GameObject* prop = nullptr;
  PhysicalAudio* audio = nullptr;

  // height is the gap between the crate's underside and the floor, whose top lies at y = 0. The
  // crate is 0.5 high, so half of that is added to reach its centre: a height of 1.5 puts the
  // centre at 1.75, and 0 sets it down touching.
  explicit PropWorld(float height) {
    fr::register_game_types();
    w.load(R"({"objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "scale": [10, 1, 10],
       "components": [{"type": "BoxCollider"}]},
      {"name": "Crate", "position": [0, )" +
           std::to_string(height + 0.25f) + R"(, 0], "scale": [0.5, 0.5, 0.5], "components": [
        {"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 5},
        {"type": "PhysicalAudio", "clips": ["crate_knock_1", "crate_knock_2"],
         "minimumVel": 2, "sound": 0.4}]}]})");
    prop = w->find("Crate");
    audio = prop->get_component<PhysicalAudio>();
  }
  std::vector<fr::AudioSource*> Sounds() {
    std::vector<fr::AudioSource*> out;
    // "Audio Parent" comes into being with the first sound. Until then there is nothing to list,
    // and the result is empty.
    if (fr::GameObject* parent = w->find("Audio Parent")) {
      for (fr::Transform* t : parent->transform().children())
        out.push_back(t->object().get_component<fr::AudioSource>());
    }
    return out;
  }
};

TEST(PhysicalAudio, AnImpactExactlyAtMinimumVelIsSilentJustAboveIsHeard) {
  struct Case {
    fr::Vec3 velocity;
    size_t sounds;
  };
  // The limit itself is silent, and direction does not matter: 2 m/s down or sideways makes no
  // sound, while 2.001 down or 2.5 along z does.
  const Case cases[] = {
      {{0, -2, 0}, 0}, {{2, 0, 0}, 0}, {{0, -2.001f, 0}, 1}, {{0, 0, 2.5f}, 1}, {{0, 0, 0}, 0}};
  for (const Case& c : cases) {
    // One component at most differs from zero in each case, so the sum is enough to label it.
    SCOPED_TRACE(c.velocity.x + c.velocity.y + c.velocity.z);
    PropWorld p(0);
    p.w.step();
    fr::Collision hit;
    hit.relative_velocity = c.velocity;
    // Calling the handler directly gives exact speeds, which a simulated fall could not. A fresh
    // world for each case keeps earlier sounds out of the count.
    p.audio->on_collision_enter(hit);
    const std::vector<fr::AudioSource*> sounds = p.Sounds();
    ASSERT_EQ(sounds.size(), c.sounds);
    // A silent case ends here, since front() on an empty list is undefined.
    if (c.sounds == 0) continue;
    EXPECT_FLOAT_EQ(sounds.front()->volume, 0.4f);
    EXPECT_TRUE(sounds.front()->is_playing());
    const std::string clip = sounds.front()->clip()->name();
    EXPECT_TRUE(clip == "crate_knock_1" || clip == "crate_knock_2") << clip;
  }
}

TEST(PhysicalAudio, AFallingPropKnocksOnceARestingOneNeverAndTheSoundRemovesItself) {
  PropWorld resting(0);
  resting.w.run_for(2);
  EXPECT_TRUE(resting.Sounds().empty()) << "settling onto the floor is no impact";

  // From 1.5 m the crate lands at about 5.4 m/s under ordinary gravity, well above the limit of 2.
  PropWorld falling(1.5f);
  const size_t objects = falling.w->object_count();
  size_t most = 0;
  for (int i = 0; i < 120; ++i) {
    falling.w.step();
    // The highest count is kept because the sound may already have removed itself when the loop
    // ends.
    most = std::max(most, falling.Sounds().size());
  }
  EXPECT_EQ(most, 1u) << "one knock";
  falling.w.run_for(1);
  EXPECT_TRUE(falling.Sounds().empty());
  // Only "Audio Parent", which stays for the next sounds, is left.
  EXPECT_EQ(falling.w->object_count(), objects + 1);
}

// One-shot sounds at pitches drawn round 1 must not lose their ends.
TEST(InstantiateAudio, EveryOneShotKeepsItsObjectUntilItsSoundHasEnded) {
  PropWorld p(0);
  p.w.step();
  const size_t start = p.w->object_count();
  fr::SoundClip* clip = p.audio->clips.front();
  struct Shot {
    // pitch and delay are copied out at the start because the source can no longer be read once it
    // has gone. A negative removed means the source still exists.
    fr::Ref<fr::AudioSource> source;
    float pitch = 1, delay = 0, removed = -1;
  };
  std::vector<Shot> shots;
  for (int i = 0; i < 8; ++i) {
    // Even shots start at once and odd ones after 0.2 s, so both functions are tested with the
    // same clip.
    const float delay = i % 2 ? 0.2f : 0;
    if (delay > 0) {
      TAVONUtility::InstantiateAudioDelay(*p.w, *clip, 0.5f, delay);
    } else {
      TAVONUtility::InstantiateAudio(*p.w, *clip, 0.5f);
    }
    // The newest sound is the last child, so it has to be fetched before the next shot is made. No
    // step runs in between, and none can vanish.
    fr::AudioSource* s = p.Sounds().back();
    shots.push_back({fr::Ref<fr::AudioSource>(s), s->pitch, delay});
  }
  int slowed = 0;
  for (const Shot& s : shots)
    slowed += s.pitch < 0.98f;
  // Only a slowed sound outlasts its clip length. Without one, a removal that ignored the pitch
  // would pass too.
  ASSERT_GT(slowed, 0) << "the seed draws no pitch below 1";
  float t = 0;
  for (int i = 0; i < 90; ++i) {
    p.w.step();
    t += kDt;
    for (Shot& s : shots) {
      // Notes the first frame in which the source is gone, and only once for each shot.
      if (s.removed < 0 && !s.source) s.removed = t;
    }
  }
  for (const Shot& s : shots) {
    SCOPED_TRACE("pitch " + std::to_string(s.pitch) + ", delay " + std::to_string(s.delay));
    ASSERT_GE(s.removed, 0) << "never removed";
    // With a delay of 0.2, a clip of 0.6 s and a pitch of 0.8, the end would be 0.2 + 0.75 = 0.95
    // s. Half a frame of slack below allows for rounding in the summed time.
    const float end = s.delay + clip->length() / s.pitch;
    EXPECT_GE(s.removed, end - kDt / 2) << "removed before its sound had ended";
    EXPECT_LE(s.removed, end + 2 * kDt) << "kept long after its end";
  }
  // "Audio Parent" stays for the next sounds.
  EXPECT_EQ(p.w->object_count(), start + 1);
}

TEST(SoundMakers, ScenesWithMissingClipsOrSourcesAreRefusedNamingTheObjectAndField) {
  // Both shared pieces end in a comma, so they can stand only in front of a further member. The
  // paths lead to the children A, B and C of "S" in the scene below.
  const std::string sources = R"("footStep": "S/A", "fenceSound": "S/B", "breathing": "S/C", )";
  const std::string four =
      R"("footstepClips": [{"clips": "footsteps_concrete_loop"}, {"clips": "footsteps_metal_loop"},
         {"clips": "footsteps_wood_loop"}, {"clips": "footsteps_prop_loop"}], )";
  struct Case {
    std::string component;
    const char* names;
  };
  // Each component breaks a single rule, so the message can only be about that one.
  const Case cases[] = {
      {R"({"type": "PlayerSound", )" + sources +
           R"("footstepClips": [{"clips": "footsteps_concrete_loop"}, {"clips": "footsteps_metal_loop"},
         {"clips": "footsteps_wood_loop"}], "fenceClip": ["fence_rattle_1"]})",
       "PlayerSound: footstepClips must hold one entry for each ground"},
      {R"({"type": "PlayerSound", )" + sources + four + R"("fenceClip": []})",
       "PlayerSound: fenceClip must hold at least one clip"},
      {R"({"type": "PlayerSound", )" + sources +
           R"("footstepClips": [{"clips": "footsteps_concrete_loop"}, {"clips": null},
         {"clips": "footsteps_wood_loop"}, {"clips": "footsteps_prop_loop"}], "fenceClip": ["fence_rattle_1"]})",
       "PlayerSound: footstepClips[1].clips is not set"},
      {R"({"type": "PlayerSound", "fenceSound": "S/B", "breathing": "S/C", )" + four +
           R"("fenceClip": ["fence_rattle_1"]})",
       "PlayerSound: footStep must name a sound source"},
      {R"({"type": "PhysicalAudio", "clips": []})",
       "PhysicalAudio: clips must hold at least one clip"},
  };
  fr::register_game_types();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    TestWorld w;
    try {
      w.load(R"({"objects": [{"name": "S", "children": [
        {"name": "A", "components": [{"type": "AudioSource"}]},
        {"name": "B", "components": [{"type": "AudioSource"}]},
        {"name": "C", "components": [{"type": "AudioSource"}]},
        {"name": "Maker", "components": [)" +
                 c.component + "]}]}]}",
             "yard.json");
      ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("yard.json: S/Maker: " + std::string(c.names)), std::string::npos)
          << what;
    }
    // The load must leave nothing behind when it fails, although the objects before "Maker" are
    // valid.
    EXPECT_EQ(w->find("Maker"), nullptr) << "nothing of the refused scene is left";
  }
}

}  // namespace
}  // namespace game

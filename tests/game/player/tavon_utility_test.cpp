/*
 * Runs the helpers of TAVONUtility against small worlds: random numbers that do not repeat,
 * animation state queries, one-shot sounds, pointer hits on UI, grid snapping and object names.
 * The RandomInt cases work through the settings store, which keeps the last result under a key,
 * and some predict the result by drawing from a copy of the generator in the same order. The audio
 * cases share one short clip and find the sounds under a single root object.
 */
#include "game/player/tavon_utility.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>

#include "platform/animation.h"
#include "platform/settings.h"
#include "platform/sound.h"
#include "tests/engine/temp_dir.h"
#include "tests/game/player/player_test_support.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

// With one value to choose from, the draw repeats the previous value, and the step past the top
// comes back to the minimum: 5 again, not 6.
TEST(RandomInt, EqualBoundsAlwaysGiveThatValue) {
  fr::test::TestWorld w;
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(TAVONUtility::RandomInt(*w, "k", 5, 5), 5);
  EXPECT_EQ(w->settings().get("k"), 5);
}

// A stored value at the top of int (an edited store) steps round to the minimum without
// overflowing.
TEST(RandomInt, AStoredValueAtTheIntLimitDoesNotOverflow) {
  fr::test::TestWorld w;
  const int top = std::numeric_limits<int>::max();
  w->settings().set("k", top);
  // Both bounds are the limit, so the draw can only repeat the stored value; adding 1 to it would
  // be signed overflow.
  EXPECT_EQ(TAVONUtility::RandomInt(*w, "k", top, top), top);
  EXPECT_EQ(w->settings().get("k"), top);
}

// The draw leaves out the upper bound, so 0 to 2 draws 0 or 1. After 0, a draw of 0 repeats and
// becomes 1 while a draw of 1 stays, so 1 must follow. 2 is reached only by the step up from 1.
TEST(RandomInt, WalksAmongZeroOneTwoWithoutRepeating) {
  fr::test::TestWorld w(7);
  std::set<int> seen;
  int previous = TAVONUtility::RandomInt(*w, "k", 0, 2);
  for (int i = 0; i < 300; ++i) {
    const int v = TAVONUtility::RandomInt(*w, "k", 0, 2);
    ASSERT_NE(v, previous);
    if (previous == 0) {
      EXPECT_EQ(v, 1);
    }
    if (v == 2) {
      EXPECT_EQ(previous, 1);
    }
    EXPECT_EQ(w->settings().get("k"), v);
    seen.insert(v);
    previous = v;
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

// The draws are predicted with a copy of the world's generator.
TEST(RandomInt, RepeatedDrawStepsUpToTheTopOfTheRange) {
  fr::test::TestWorld w(3);
  int stepUps = 0;
  for (int i = 0; i < 100; ++i) {
    w->settings().set("k", 3);
    fr::Random probe = w->random();
    // One draw is thrown away: the call uses it up even though the key is stored, and takes its
    // result from the second. Without this line the prediction would be one draw behind.
    probe.range(1, 4);
    const int draw = probe.range(1, 4);
    const int v = TAVONUtility::RandomInt(*w, "k", 1, 4);
    EXPECT_EQ(v, draw == 3 ? 4 : draw);
    EXPECT_NE(v, 3);
    // Draws run from 1 to 3, so a 4 can only be a drawn 3 stepped up.
    if (v == 4) ++stepUps;
  }
  EXPECT_GT(stepUps, 0);
}

// With no stored value the first draw stands in for the previous one. If both draws give 2, the
// result is 3; if they give 2 and 0, it is 0. The store ends up with the result, not the first
// draw.
TEST(RandomInt, FirstCallStoresTheFirstDrawAsThePreviousValue) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    fr::test::TestWorld w(seed);
    fr::Random probe = w->random();
    const int first = probe.range(0, 3);
    const int draw = probe.range(0, 3);
    const int v = TAVONUtility::RandomInt(*w, "absent", 0, 3);
    EXPECT_EQ(v, draw == first ? first + 1 : draw);
    EXPECT_NE(v, first);
    EXPECT_EQ(w->settings().get("absent"), v);
  }
}

TEST(RandomInt, LastValueSurvivesARestartOfTheStore) {
  fr::testing_support::TempDir dir;
  const std::string path = dir.file("settings.json");
  int last = 0;
  {
    fr::test::TestWorld w(11);
    w->set_settings(std::make_unique<fr::Settings>(path));
    for (int i = 0; i < 4; ++i)
      last = TAVONUtility::RandomInt(*w, "climbInt", 0, 2);
    w->settings().flush();
  }
  // Each round opens the same file with another seed, so the value to avoid can only come from
  // what the round before wrote.
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    fr::test::TestWorld w(seed);
    w->set_settings(std::make_unique<fr::Settings>(path));
    ASSERT_TRUE(w->settings().has("climbInt"));
    EXPECT_EQ(w->settings().get("climbInt"), last);
    const int v = TAVONUtility::RandomInt(*w, "climbInt", 0, 2);
    EXPECT_NE(v, last);
    last = v;  // the store writes itself back when it goes
  }
}

// A state counts as soon as it is the target of a cross-fade, and the state being left counts
// until the fade ends, so two names are true at once on one layer.
TEST(AnimationName, ReportsAStateFromTheStartOfTheCrossFadeIntoIt) {
  fr::test::TestWorld w;
  fr::AnimatorController& c = w->animation().load_controller("test/two.json", R"({
    "layers": [{"default": "Idle", "states": [
      {"name": "Idle", "tag": "rest", "length": 1, "loop": true},
      {"name": "Run", "tag": "move", "length": 1, "loop": true}
    ]}, {"default": "Null", "states": [{"name": "Null"}]}]
  })");
  auto& anim = w->create_object("Runner").add_component<fr::Animator>();
  anim.set_controller(&c);
  w.step();
  EXPECT_TRUE(TAVONUtility::AnimationName(anim, 0, "Idle"));
  EXPECT_FALSE(TAVONUtility::AnimationName(anim, 0, "Run"));
  anim.cross_fade("Run", 0.5f, 0);
  EXPECT_FALSE(TAVONUtility::AnimationName(anim, 0, "Run")) << "queued until the update";
  w.step();
  ASSERT_TRUE(anim.current_state(0).is_name("Idle"));
  EXPECT_TRUE(TAVONUtility::AnimationName(anim, 0, "Run"));
  EXPECT_TRUE(TAVONUtility::AnimationTag(anim, 0, "move"));
  EXPECT_TRUE(TAVONUtility::AnimationTag(anim, 0, "rest"));
  EXPECT_FALSE(TAVONUtility::AnimationName(anim, 1, "Run")) << "another layer";
  // Forty frames are about 0.67 s, past the 0.5 s fade.
  w.step(40);
  EXPECT_TRUE(TAVONUtility::AnimationName(anim, 0, "Run"));
  EXPECT_FALSE(TAVONUtility::AnimationName(anim, 0, "Idle"));
  EXPECT_FALSE(TAVONUtility::AnimationTag(anim, 0, "rest"));
}

struct AudioFixture : ::testing::Test {
  fr::test::TestWorld w;
  fr::SoundClip clip{"whoosh", 8000, 1, std::vector<int16_t>(4000)};  // half a second

  void SetUp() override { test::register_types(); }
  fr::GameObject* audioParent() { return w->find("Audio Parent"); }
};

// A sound is named after its clip, and later ones get a space and a number; UniqueGameObjectName
// puts no space in.
TEST_F(AudioFixture, SameClipTwiceInOneFrameGetsTwoNamesUnderOneParent) {
  TAVONUtility::InstantiateAudio(*w, clip, 0.8f);
  TAVONUtility::InstantiateAudio(*w, clip, 0.8f);
  TAVONUtility::InstantiateAudio(*w, clip, 0.8f);
  fr::GameObject* parent = audioParent();
  ASSERT_NE(parent, nullptr);
  ASSERT_EQ(parent->transform().child_count(), 3);
  const char* names[] = {"whoosh", "whoosh 1", "whoosh 2"};
  for (int i = 0; i < 3; ++i) {
    fr::GameObject& o = parent->transform().child(i)->object();
    EXPECT_EQ(o.name(), names[i]);
    auto* source = o.get_component<fr::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip(), &clip);
    EXPECT_EQ(source->volume, 0.8f);
    EXPECT_TRUE(source->is_playing());
  }
  // Counted over the roots, because a lookup by name would not show whether a call had made a
  // second parent.
  int parents = 0;
  for (const fr::GameObject* r : w->roots())
    parents += r->name() == "Audio Parent";
  EXPECT_EQ(parents, 1);
}

// At normal speed the pitch lies between 0.9 and 1.1, so the half second lasts 0.45 to 0.56 s. The
// checks at 0.4 s and 0.6 s hold for any pitch drawn.
TEST_F(AudioFixture, OneShotRemovesItselfAfterTheClip) {
  TAVONUtility::InstantiateAudio(*w, clip, 1);
  w.run_for(0.4f);
  EXPECT_NE(w->find("whoosh"), nullptr);
  w.run_for(0.2f);
  EXPECT_EQ(w->find("whoosh"), nullptr);
  EXPECT_NE(audioParent(), nullptr) << "the parent stays";
}

TEST_F(AudioFixture, DelayedOneShotWaitsAndStaysForTheDelayToo) {
  TAVONUtility::InstantiateAudioDelay(*w, clip, 1, 0.5f);
  auto* source = w->find("whoosh")->get_component<fr::AudioSource>();
  EXPECT_TRUE(source->is_delayed());
  w.run_for(0.9f);
  EXPECT_NE(w->find("whoosh"), nullptr);
  w.run_for(0.2f);
  EXPECT_EQ(w->find("whoosh"), nullptr);
}

// A one-shot stays until its sound has played to the end: its delay, then the clip's length
// divided by the pitch (a lower pitch plays longer).
TEST_F(AudioFixture, OneShotStaysUntilTheSoundHasPlayedToTheEnd) {
  for (float delay : {-1.0f, 0.3f}) {  // -1: played at once
    SCOPED_TRACE(delay);
    fr::test::TestWorld tw;
    if (delay < 0) {
      TAVONUtility::InstantiateAudio(*tw, clip, 1);
    } else {
      TAVONUtility::InstantiateAudioDelay(*tw, clip, 1, delay);
    }
    auto* source = tw->find("whoosh")->get_component<fr::AudioSource>();
    // Read before the loop, since the source goes with its object; the loop looks the object up
    // before each use of the pointer.
    const float pitch = source->pitch;
    // With a delay of 0.3 s and a pitch of 1 this is 0.3 + 0.5 / 1 = 0.8 s; max turns the -1 into
    // no delay.
    const float ends = std::max(delay, 0.0f) + clip.length() / pitch;
    int frames = 0;
    while (tw->find("whoosh") && frames < 600) {
      EXPECT_TRUE(source->is_playing()) << "removed only once played out, frame " << frames;
      tw.step();
      ++frames;
    }
    EXPECT_NEAR(frames * fr::test::kDt, ends, fr::test::kDt + 1e-4f) << "pitch " << pitch;
  }
}

// The pitch stays within 0.1 of the time scale, so slow motion slows the sounds too.
TEST_F(AudioFixture, PitchFollowsTheTimeScale) {
  struct Case {
    float timeScale, lo, hi;
  };
  for (Case c : {Case{1, 0.9f, 1.1f}, Case{0.5f, 0.4f, 0.6f}}) {
    w->time().time_scale = c.timeScale;
    float lowest = 10, highest = -10;
    for (int i = 0; i < 100; ++i) {
      TAVONUtility::InstantiateAudio(*w, clip, 1);
      const auto* p = audioParent();
      const float pitch = p->transform()
                              .child(p->transform().child_count() - 1)
                              ->object()
                              .get_component<fr::AudioSource>()
                              ->pitch;
      lowest = std::min(lowest, pitch);
      highest = std::max(highest, pitch);
    }
    EXPECT_GE(lowest, c.lo - 1e-5f);
    EXPECT_LE(highest, c.hi + 1e-5f);
    // The ends have a margin of 0.02, a tenth of the range, which a hundred even draws would
    // hardly ever miss.
    EXPECT_LT(lowest, c.lo + 0.02f) << "the range is used";
    EXPECT_GT(highest, c.hi - 0.02f);
    w.step(120);
  }
}

TEST(IsPointerOverUI, TrueOnlyOverAnElement) {
  fr::test::TestWorld w;
  test::register_types();
  w.load(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [
        {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [200, 200]},
        {"type": "Image"}]}]}
  ]})");
  w.step();
  const fr::Vec2 screen = w->input().screen_size();
  w->input().set_mouse_position(screen * 0.5f);
  EXPECT_TRUE(TAVONUtility::IsPointerOverUI(*w));
  w->input().set_mouse_position({5, 5});
  EXPECT_FALSE(TAVONUtility::IsPointerOverUI(*w));
  // The mouse still stands in the corner, so a hit can come only from the touch.
  w->input().touch_event(3, fr::TouchPhase::began, screen * 0.5f);
  EXPECT_TRUE(TAVONUtility::IsPointerOverUI(*w)) << "a touch wins over the mouse";
}

// Each result is the coordinate over the grid, rounded, times the grid. -3.75 / 2.5 is -1.5, which
// goes to the even -2 and gives -5; 6.25 / 2.5 is 2.5, which goes down to 2 and gives 5.
TEST(GridMaker, SnapsEachCoordinateWithHalvesToEven) {
  struct Case {
    fr::Vec3 in;
    float grid;
    fr::Vec3 out;
  };
  const Case cases[] = {
      {{1.25f, 0, -3.75f}, 2.5f, {0, 0, -5}},
      {{3.75f, 6.25f, 1.3f}, 2.5f, {5, 5, 2.5f}},
      {{0.4f, -0.6f, 2.5f}, 1, {0, -1, 2}},
  };
  for (const Case& c : cases) {
    const fr::Vec3 v = TAVONUtility::GridMaker(c.in, c.grid);
    EXPECT_FLOAT_EQ(v.x, c.out.x);
    EXPECT_FLOAT_EQ(v.y, c.out.y);
    EXPECT_FLOAT_EQ(v.z, c.out.z);
  }
}

// A name counts as taken once an object bears it, so each answer is used for a new object before
// asking again.
TEST(UniqueGameObjectName, AppendsTheFirstFreeNumberWithoutSeparator) {
  fr::test::TestWorld w;
  EXPECT_EQ(TAVONUtility::UniqueGameObjectName(*w, "Box"), "Box");
  w->create_object("Box");
  EXPECT_EQ(TAVONUtility::UniqueGameObjectName(*w, "Box"), "Box1");
  w->create_object("Box1");
  EXPECT_EQ(TAVONUtility::UniqueGameObjectName(*w, "Box"), "Box2");
}

TEST(TAVONUtility, SetLayerChangesOnlyThatObject) {
  fr::test::TestWorld w;
  fr::GameObject& parent = w->create_object("P");
  fr::GameObject& child = w->create_object("C", &parent.transform());
  TAVONUtility::SetLayer(parent, "Player");
  EXPECT_EQ(parent.layer(), w->layer("Player"));
  EXPECT_EQ(child.layer(), 0);
}

// The opener is replaced by one that records the link, so no browser is needed. The component
// method and the static function must both end there.
TEST(TAVONUtility, OpenURLHandsTheLinkToTheOpener) {
  fr::test::TestWorld w;
  std::string opened;
  w->app().opener = [&](const std::string& url) {
    opened = url;
    return true;
  };
  fr::GameObject& o = w->create_object("Links");
  auto& u = o.add_component<TAVONUtility>();
  u.OpenURLEvent("https://example.org/a");
  EXPECT_EQ(opened, "https://example.org/a");
  TAVONUtility::OpenURL(*w, "https://example.org/b");
  EXPECT_EQ(opened, "https://example.org/b");
}

TEST(TAVONUtility, ArrayToListKeepsTheOrder) {
  fr::test::TestWorld w;
  std::vector<fr::Transform*> a{&w->create_object("a").transform(),
                                &w->create_object("b").transform()};
  EXPECT_EQ(TAVONUtility::ArrayToList(a), a);
}

}  // namespace
}  // namespace game

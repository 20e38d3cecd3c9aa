// The sound sources' clock: playing, pitch, delayed starts, looping and stopping answer the same
// with OpenAL's null device and with no device at all.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <memory>

#include "engine/sound/install.h"
#include "platform/sound.h"
#include "platform/world.h"
#include "tests/support/test_world.h"

namespace fr::test {
namespace {

// A silent clip of the given length at 1 kHz.
std::shared_ptr<SoundClip> clip_of(float seconds, const char* name = "tone") {
  const auto frames = static_cast<size_t>(std::lround(seconds * 1000));
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i)
    samples[i] = static_cast<int16_t>((i % 20) * 1000);
  return std::make_shared<SoundClip>(name, 1000, 1, std::move(samples));
}

// A bare world with only the sound service, stepped at 1/60 s.
struct SoundWorld {
  World world;
  World* operator->() { return &world; }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i)
      world.step(kDt);
  }
};

// Runs every case with a device (OpenAL's null driver) and without one.
class AudioSourceTest : public ::testing::TestWithParam<bool> {
 protected:
  AudioSourceTest() {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    AudioOptions o;
    o.open_device = GetParam();
    audio = &install_audio(w.world, o);
    speaker = &w->create_object("Speaker").add_component<AudioSource>();
    speaker->play_on_awake = false;
  }
  // Frames of 1/60 s that fit in the given seconds, less one (still playing) and plus one (done).
  static int frames_in(double seconds) { return static_cast<int>(std::floor(seconds * 60)); }

  SoundWorld w;
  Audio* audio = nullptr;
  AudioSource* speaker = nullptr;
  std::shared_ptr<SoundClip> one_second = clip_of(1);
};

TEST_P(AudioSourceTest, TheDeviceIsThereOnlyWhenAsked) {
  EXPECT_EQ(audio->has_device(), GetParam());
}

TEST_P(AudioSourceTest, AClipPlaysForItsLengthOverItsPitch) {
  struct Case {
    float pitch;
    double seconds;
  };
  for (const Case c : {Case{2, 0.5}, Case{1, 1}, Case{0.5f, 2}}) {
    SCOPED_TRACE(c.pitch);
    speaker->set_clip(one_second.get());
    speaker->pitch = c.pitch;
    speaker->play();
    EXPECT_TRUE(speaker->is_playing());
    EXPECT_EQ(audio->playing_count(), 1);
    w.step(frames_in(c.seconds) - 1);
    EXPECT_TRUE(speaker->is_playing());
    EXPECT_NEAR(speaker->time(), (frames_in(c.seconds) - 1) / 60.0 * c.pitch, 1e-4);
    w.step(2);
    EXPECT_FALSE(speaker->is_playing());
    EXPECT_EQ(speaker->time(), 0);
    EXPECT_EQ(audio->playing_count(), 0);
  }
}

TEST_P(AudioSourceTest, ADelayedStartBeginsAfterItsDelay) {
  speaker->set_clip(one_second.get());
  speaker->play_delayed(0.5f);
  w.step(frames_in(0.5) - 1);
  EXPECT_TRUE(speaker->is_delayed());
  EXPECT_TRUE(speaker->is_playing());  // on its way: a caller will not start it twice
  EXPECT_EQ(speaker->time(), 0);
  w.step(2);
  EXPECT_FALSE(speaker->is_delayed());
  EXPECT_NEAR(speaker->time(), (frames_in(0.5) + 1) / 60.0 - 0.5, 1e-4);
  // It then plays its whole length.
  w.step(frames_in(1.0) - 3);
  EXPECT_TRUE(speaker->is_playing());
  w.step(3);
  EXPECT_FALSE(speaker->is_playing());
}

TEST_P(AudioSourceTest, LoopsKeepPlayingAndWrapTheirTime) {
  speaker->set_clip(one_second.get());
  speaker->loop = true;
  speaker->play();
  w.step(150);  // 2.5 s
  EXPECT_TRUE(speaker->is_playing());
  EXPECT_NEAR(speaker->time(), 0.5, 1e-3);
  speaker->stop();
  EXPECT_FALSE(speaker->is_playing());
}

TEST_P(AudioSourceTest, PlayRestartsAndANewClipStops) {
  speaker->set_clip(one_second.get());
  speaker->play();
  w.step(30);
  speaker->play();
  EXPECT_EQ(speaker->time(), 0);
  w.step(30);
  EXPECT_NEAR(speaker->time(), 0.5, 1e-3);

  speaker->set_clip(one_second.get());  // the same clip changes nothing
  EXPECT_TRUE(speaker->is_playing());
  auto other = clip_of(2, "other");
  speaker->set_clip(other.get());
  EXPECT_FALSE(speaker->is_playing());
  EXPECT_EQ(speaker->clip(), other.get());

  // Seeking moves the clock.
  speaker->play();
  speaker->set_time(1.5f);
  w.step(frames_in(0.5) - 1);
  EXPECT_TRUE(speaker->is_playing());
  w.step(2);
  EXPECT_FALSE(speaker->is_playing());
}

TEST_P(AudioSourceTest, PitchChangesTakeEffectFromTheNextFrame) {
  speaker->set_clip(one_second.get());
  speaker->play();
  w.step(30);  // half-way at pitch 1
  speaker->pitch = 2;
  w.step(14);  // 14/60 s at pitch 2: 28/60 s of clip
  EXPECT_TRUE(speaker->is_playing());
  w.step(2);
  EXPECT_FALSE(speaker->is_playing());
}

TEST_P(AudioSourceTest, TheTimeScaleDoesNotStretchSounds) {
  w->time().time_scale = 0.5f;
  speaker->set_clip(one_second.get());
  speaker->play();
  w.step(frames_in(1) - 1);
  EXPECT_TRUE(speaker->is_playing());
  w.step(2);
  EXPECT_FALSE(speaker->is_playing());
}

TEST_P(AudioSourceTest, DisablingStopsAndPlayOnAwakeStartsOnEnable) {
  GameObject& o = w->create_object("Loop");
  o.set_active(false);
  AudioSource& s = o.add_component<AudioSource>();
  s.set_clip(one_second.get());
  s.loop = true;
  EXPECT_FALSE(s.is_playing());
  o.set_active(true);
  EXPECT_TRUE(s.is_playing());
  w.step(10);
  o.set_active(false);
  EXPECT_FALSE(s.is_playing());
  // Without a clip nothing plays, and that is no error.
  speaker->set_clip(nullptr);
  speaker->play();
  EXPECT_FALSE(speaker->is_playing());
}

TEST_P(AudioSourceTest, ThreeDSourcesFollowTheirObject) {
  // Only the device sees where sounds are; the clocks are the same anywhere.
  speaker->spatial_blend = 1;
  speaker->set_clip(one_second.get());
  speaker->play();
  GameObject& ears = w->create_object("Ears");
  ears.add_component<AudioListener>();
  for (int i = 0; i < 10; ++i) {
    speaker->transform().set_position({static_cast<float>(i), 0, 5});
    w.step();
  }
  EXPECT_TRUE(speaker->is_playing());
  EXPECT_NEAR(speaker->time(), 10 / 60.0, 1e-4);
}

// A pause of the game holds the sounds where they are; play goes on from there.
TEST_P(AudioSourceTest, APauseHoldsTheSoundWhereItIs) {
  speaker->set_clip(one_second.get());
  speaker->play();
  w.step(15);
  const float at = speaker->time();
  w->set_paused(true);
  w.step(120);
  EXPECT_TRUE(speaker->is_playing());
  EXPECT_EQ(speaker->time(), at);
  w->set_paused(false);
  w.step(frames_in(1.0 - at) - 1);
  EXPECT_TRUE(speaker->is_playing()) << "the pause ate into the clip";
  w.step(3);
  EXPECT_FALSE(speaker->is_playing());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDevice, AudioSourceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "NullDevice" : "NoDevice";
                         });

}  // namespace
}  // namespace fr::test

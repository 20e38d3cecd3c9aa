// The ghost's track: samples at exact times whatever the frame times were, and the pose between
// two samples.
#include <gtest/gtest.h>

#include <cmath>

#include "game/trials/trial_ghost.h"
#include "platform/animation.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

// A runner sliding along +x at 4 m/s, recorded over frames of uneven length.
TEST(GhostTrack, SamplesFallAtTheirOwnTimesWhateverTheFrames) {
  fr::test::TestWorld w;
  fr::GameObject& runner = w->create_object("runner");
  fr::Animator& a = runner.add_component<fr::Animator>();
  GhostRecorder recorder;
  recorder.Begin(a, 20);
  double t = 0;
  const double frames[] = {0.016, 0.033, 0.007, 0.041, 0.016, 0.1, 0.02, 0.0169};
  for (int i = 0; i < 40; ++i) {
    runner.transform().set_position({static_cast<float>(4 * t), 0, 0});
    runner.transform().set_rotation(fr::euler(0, static_cast<float>(90 * t), 0));
    recorder.Record(a, runner.transform(), t);
    t += frames[i % 8];
  }
  const fr::GhostTrack& track = recorder.Track();
  ASSERT_GT(track.samples.size(), 20u);
  for (size_t i = 0; i < track.samples.size(); ++i) {
    const float at = static_cast<float>(i) / 20;
    EXPECT_NEAR(track.samples[i].position.x, 4 * at, 1e-4f) << i;
    EXPECT_NEAR(fr::angle(track.samples[i].rotation, fr::euler(0, 90 * at, 0)), 0, 0.05f) << i;
  }
}

TEST(GhostTrack, BetweenTwoSamplesTheRootAndTheTimesOfOneStateAreBlended) {
  fr::GhostTrack track;
  track.rate = 10;
  fr::GhostSample a, b;
  a.position = {0, 0, 0};
  b.position = {1, 2, 0};
  a.rotation = fr::euler(0, 0, 0);
  b.rotation = fr::euler(0, 90, 0);
  a.pose.layers = {{.current = 3, .current_time = 0.5f}, {.current = 1, .current_time = 0.9f}};
  b.pose.layers = {{.current = 3, .current_time = 0.7f}, {.current = 2, .current_time = 0.1f}};
  track.samples = {a, b};
  fr::GhostSample s;
  GhostPoseAt(track, 0.025, s);  // a quarter of the way
  EXPECT_NEAR(s.position.x, 0.25f, 1e-5f);
  EXPECT_NEAR(s.position.y, 0.5f, 1e-5f);
  EXPECT_NEAR(fr::angle(s.rotation, fr::euler(0, 22.5f, 0)), 0, 0.05f);
  EXPECT_NEAR(s.pose.layers[0].current_time, 0.55f, 1e-5f);
  EXPECT_EQ(s.pose.layers[1].current, 1);  // another state: the nearer sample's, as it was
  EXPECT_NEAR(s.pose.layers[1].current_time, 0.9f, 1e-5f);
  GhostPoseAt(track, 0.08, s);
  EXPECT_EQ(s.pose.layers[1].current, 2);
  GhostPoseAt(track, 5, s);  // past the end: the last sample
  EXPECT_EQ(s.position, b.position);
  GhostPoseAt(track, -1, s);  // before the start: the first
  EXPECT_EQ(s.position, a.position);
}

}  // namespace
}  // namespace game

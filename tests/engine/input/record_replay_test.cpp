// Sessions in the city recorded from the input system and replayed from the recording: the
// trace and the state of the whole world are the same in every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/scripted_input.h"
#include "engine/trace/state_hash.h"
#include "engine/trace/trace_writer.h"
#include "game/game_types.h"
#include "platform/files.h"
#include "tests/engine/temp_dir.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

// Plays a session twice in a freshly loaded city with the same seed and compares the two outcomes.
// In the live run a Session's feed sets input frame by frame while an InputRecorder service notes
// it, and the recording is saved before that world goes. The replay has no feed: a ScriptPlayer
// built from the saved JSON supplies the input, on the frame times read back from it. Both runs go
// through play(), which returns a Played for the comparison.
constexpr uint64_t kReplaySeed = 5;
// The latest scripted event is the touch ending in frame 140, so a run shorter than that would cut
// events off the sessions.
constexpr int kReplayFrames = 150;

const std::vector<std::string> kWatches = {
    "Player:transform.position",       "Player:transform.euler",
    "Player:PlayerController.moveDir", "Player:PlayerController.isJumping",
    "Player:animator.param.moveY",     "Player:animator.1.current",
    "CameraRig:transform.euler"};

// The whole world's state is hashed every this many frames and after the last (a hash of the
// city costs some 40 ms under the sanitizers, nine tenths of the test); the traced values are
// compared in every frame.
constexpr size_t kHashEvery = 10;

struct Played {
  std::vector<uint64_t> hashes;  // after every kHashEvery-th frame and the last
  std::string trace;
  // From the player's start to its end, not the length of its path; stays zero when the scene has
  // no Player, which fails the distance check on the live run.
  Vec3 moved{0, 0, 0};
};

// Loads the city, lets `prepare` add the input source, runs the frames with their times, then
// lets `finish` look at the world before it goes.
Played play(bool mobile, const std::vector<float>& frameTimes, const std::string& tracePath,
            const std::function<void(test::TestWorld&)>& prepare,
            const std::function<void(test::TestWorld&)>& finish = {}) {
  Played p;
  test::TestWorld w(kReplaySeed);
  // Set before the scene loads, so that the city is loaded with the flag already in place.
  w->app().mobile = mobile;
  w->scene_loader(*w, "city");
  prepare(w);
  GameObject* player = w->find("Player");
  const Vec3 start = player ? player->transform().position() : Vec3(0);
  {
    // The inner scope destroys the writer before the file is read back below, so the text is what
    // a finished writer left.
    TraceWriter trace(*w, tracePath, kWatches);
    for (size_t f = 1; f <= frameTimes.size(); ++f) {
      w.step(1, frameTimes[f - 1]);
      trace.write_frame();
      // A last frame that is also a multiple of kHashEvery is hashed once: 150 frames give 15
      // hashes, and 25 would give three, after frames 10, 20 and 25.
      if (f % kHashEvery == 0 || f == frameTimes.size()) p.hashes.push_back(state_hash(*w));
    }
  }
  if (player) p.moved = player->transform().position() - start;
  if (finish) finish(w);
  // A trace that can't be read becomes an empty string. Two of those would compare equal, which is
  // why the test also requires the live trace to have content.
  p.trace = read_text_file(tracePath).value_or("");
  return p;
}

struct Session {
  const char* what;
  bool mobile;
  std::function<void(uint64_t frame, Input& in)> feed;
  bool unevenFrames = false;
};

void stick_run_and_jump(uint64_t f, Input& in) {
  if (f == 5) in.set_virtual_axis("Vertical", 1);
  if (f == 20) in.set_virtual_button("Run", true);
  if (f == 100) in.set_virtual_button("Run", false);
  if (f == 60) in.press_virtual_button("Jump");
  if (f == 110) in.set_virtual_axis("Horizontal", 0.6f);
}

const Session kSessions[] = {
    {"stick, run and a jump press", false, stick_run_and_jump},
    {"presses in consecutive frames, and a press and release inside one frame", false,
     [](uint64_t f, Input& in) {
       if (f == 5) in.set_virtual_axis("Vertical", 1);
       if (f >= 50 && f <= 52) in.press_virtual_button("Jump");
       // After these two calls the button is up again, so comparing its state from frame to frame
       // would miss the press; the recording has to keep both changes.
       if (f == 90) {
         in.set_virtual_button("Jump", true);
         in.set_virtual_button("Jump", false);
       }
       if (f == 120) {
         in.set_key("Space", true);
         in.set_key("Space", false);
       }
     }},
    {"keyboard and mouse", false,
     [](uint64_t f, Input& in) {
       if (f == 5) in.set_key("W", true);
       if (f == 30) in.set_key("LeftShift", true);
       if (f == 90) in.set_key("LeftShift", false);
       if (f == 70) in.press_key("Space");
       if (f == 100) in.set_key("D", true);
       in.set_mouse_position({640.0f + static_cast<float>(f), 360});
       if (f > 10) in.add_mouse_delta({3, f % 2 ? -1.0f : 1.5f});
       if (f == 40) in.set_mouse_button(1, true);
       if (f == 44) in.set_mouse_button(1, false);
     }},
    {"gamepad", false,
     [](uint64_t f, Input& in) {
       if (f == 5) in.set_gamepad_axis("LeftY", 1);
       if (f == 80) in.set_gamepad_axis("LeftX", -0.4f);
       if (f == 30) in.set_gamepad_button("LeftShoulder", true);
       if (f == 60) {
         in.set_gamepad_button("A", true);
         in.set_gamepad_button("A", false);
       }
       if (f == 61) in.set_gamepad_button("A", true);
       if (f == 62) in.set_gamepad_button("A", false);
     }},
    {"touches on the on-screen controls and the camera half", true,
     [](uint64_t f, Input& in) {
       if (f == 5) in.touch_event(0, TouchPhase::began, {300, 250});
       if (f > 5 && f < 140) in.touch_event(0, TouchPhase::moved, {300, 250.0f + 3 * (f - 5)});
       if (f == 140) in.touch_event(0, TouchPhase::ended, {300, 400});
       if (f == 70) in.touch_event(1, TouchPhase::began, {1140, 140});
       if (f == 72) in.touch_event(1, TouchPhase::ended, {1140, 140});
       // Finger 2 drags 8 units a frame, from 1008 in frame 91 to 1072 in frame 99, and lifts at
       // 1080. Finger 0 is down throughout, so the replay must keep the touch ids apart.
       if (f == 90) in.touch_event(2, TouchPhase::began, {1000, 500});
       if (f > 90 && f < 100) in.touch_event(2, TouchPhase::moved, {1000.0f + 8 * (f - 90), 500});
       if (f == 100) {  // a tap in one frame as the drag ends
         in.touch_event(2, TouchPhase::ended, {1080, 500});
         in.touch_event(3, TouchPhase::began, {1100, 600});
         in.touch_event(3, TouchPhase::ended, {1100, 600});
       }
     }},
    {"uneven frame times", false, stick_run_and_jump, true},
};

TEST(RecordReplay, EachKindOfSessionReplaysToTheSameTraceAndState) {
  register_game_types();
  for (const Session& s : kSessions) {
    SCOPED_TRACE(s.what);
    testing_support::TempDir dir;
    std::vector<float> frameTimes(kReplayFrames, 1.0f / 60);
    if (s.unevenFrames) {
      const float uneven[] = {1.0f / 60, 1.0f / 30, 0.012f, 1.0f / 45, 0.0213f};
      for (size_t i = 0; i < frameTimes.size(); ++i)
        frameTimes[i] = uneven[i % 5];
    }
    const std::string recording = dir.file("session.json");
    // Borrowed: the world owns the recorder once add_service takes it, and the world dies when
    // play() returns. The finish callback is therefore the last place where this pointer may be
    // used.
    InputRecorder* recorder = nullptr;
    const Played live = play(
        s.mobile, frameTimes, dir.file("live.jsonl"),
        [&](test::TestWorld& w) {
          w.feed_every_frame([&w, &s](Input& in) { s.feed(w->time().frame_count, in); });
          auto r = std::make_unique<InputRecorder>(*w, kReplaySeed);
          recorder = r.get();
          w->add_service(std::move(r));
        },
        [&](test::TestWorld&) { ASSERT_TRUE(recorder->save(recording)); });
    // Height is left out so that a jump on the spot does not count. Without real movement, a
    // session whose input did nothing would replay equal and prove little.
    ASSERT_GT(length(Vec3(live.moved.x, 0, live.moved.z)), 1) << "the session moved the player";

    const nlohmann::json doc = ScriptedInput::read(recording);
    const RecordedRun run = RecordedRun::parse(doc, recording);
    EXPECT_EQ(run.seed, kReplaySeed);
    EXPECT_EQ(run.mobile, s.mobile);
    EXPECT_EQ(run.skip_intro, true) << "as the test world plays the city";
    // Compared exactly, so times such as 1/45 must come through the JSON without losing a bit. The
    // replay then steps by these read-back values.
    ASSERT_EQ(run.frame_times, frameTimes);
    const Played replay =
        play(s.mobile, run.frame_times, dir.file("replay.jsonl"), [&](test::TestWorld& w) {
          w->add_service(
              std::make_unique<ScriptPlayer>(ScriptedInput::parse(doc, w->input(), recording)));
        });
    ASSERT_EQ(replay.hashes.size(), live.hashes.size());
    // Names the end of the stretch where the runs parted: a first mismatch at i = 3 reports frame
    // 40, so the change came in frames 31 to 40.
    for (size_t i = 0; i < live.hashes.size(); ++i)
      ASSERT_EQ(replay.hashes[i], live.hashes[i])
          << "the state differs by frame " << std::min((i + 1) * kHashEvery, frameTimes.size());
    EXPECT_EQ(replay.trace, live.trace);
    EXPECT_FALSE(live.trace.empty());
  }
}

}  // namespace
}  // namespace fr

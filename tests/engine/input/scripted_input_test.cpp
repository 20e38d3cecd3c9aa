// Scripted input files: timing, errors, and recording a session and playing it back.
#include "engine/input/scripted_input.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files.h"
#include "tests/engine/temp_dir.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

using nlohmann::json;
// Checks input scripts at two levels. The ScriptedInput tests parse JSON against a bare Input from
// make_bindings() and either apply it by hand with run() or look at the error thrown. The
// InputRecorder tests use whole test worlds: a recorder service notes what is fed in, its saved
// file is parsed both as a RecordedRun and as a script, and a ScriptPlayer service feeds a second
// world, whose InputSeen snapshots must equal those of the first.
constexpr double kScriptDt = 1.0 / 60;

// Parsing checks a script's button and axis names against these definitions, so "Jmp" and
// "Sideways" are errors below. Key names need no binding: "F" is accepted although nothing here
// uses it.
Input make_bindings() {
  Input in;
  in.define_axis("Horizontal", {{"D"}, {"A"}, "LeftX", false, 3});
  in.define_axis("Vertical", {{"W"}, {"S"}, "LeftY", true, 3});
  in.define_button("Jump", {{"Space"}, {"A"}});
  in.define_button("Run", {{"LeftShift"}, {}});
  return in;
}

// Runs the script for a number of frames; frame n (from 1) has game time n x dt.
template <typename Check>
void run(ScriptedInput& script, Input& in, int frames, Check check) {
  // Added up frame by frame instead of multiplied, so the clock carries the same kind of rounding
  // error as a running game's.
  double time = 0;
  for (int frame = 1; frame <= frames; ++frame) {
    time += kScriptDt;
    // The frame must begin before the script is applied: the presses and deltas the script sets
    // then belong to this frame, and check sees them before the next one begins.
    in.begin_frame(static_cast<float>(kScriptDt));
    script.apply(time, static_cast<uint64_t>(frame), in);
    check(frame, time);
  }
}

// The events are deliberately out of time order in the file. Each takes effect in the first frame
// whose time reaches its "t": 0.02 falls between frame 1 (0.0167) and frame 2 (0.033), so it shows
// in frame 2, and 0.06 shows in frame 4.
TEST(ScriptedInput, EventsTakeEffectInTheirFrame) {
  Input in = make_bindings();
  auto script = ScriptedInput::parse(json::parse(R"({"events": [
      {"t": 0.05, "hold": "Run"},
      {"t": 0.0, "press": "Jump"},
      {"t": 0.1, "release": "Run"},
      {"t": 0.02, "axis": "Horizontal", "value": -0.5},
      {"t": 0.04, "key": "F"},
      {"t": 0.06, "key_hold": "Alpha1"},
      {"t": 0.08, "key_release": "Alpha1"},
      {"t": 0.03, "mouse": [20, -10]},
      {"t": 0.03, "mouse_button": 0, "down": true},
      {"t": 0.05, "mouse_button": 0, "down": false},
      {"t": 0.02, "touch": 7, "phase": "began", "pos": [100, 200]},
      {"t": 0.05, "touch": 7, "phase": "moved", "pos": [110, 190]},
      {"t": 0.06, "touch": 7, "phase": "ended", "pos": [110, 190]}
  ]})"),
                                     in, "s.json");
  // Frame n has time n/60: 0.0167, 0.033, 0.05, 0.0667, 0.083, 0.1, 0.1167
  run(script, in, 7, [&](int frame, double) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    // No frame has time 0, so an event at 0 lands in frame 1. A press lasts that one frame,
    // whereas a hold lasts until its release.
    EXPECT_EQ(in.button_down("Jump"), frame == 1);
    EXPECT_EQ(in.button("Jump"), frame == 1);
    EXPECT_EQ(in.button("Run"), frame >= 3 && frame < 6);
    EXPECT_EQ(in.axis_raw("Horizontal"), frame >= 2 ? -0.5f : 0.0f);
    EXPECT_EQ(in.key_down("F"), frame == 3);
    EXPECT_EQ(in.key("F"), frame == 3);
    EXPECT_EQ(in.key("Alpha1"), frame == 4);
    // The axis reads a tenth of the 20 units moved, and falls back to 0 in the next frame because
    // a mouse delta does not persist.
    EXPECT_EQ(in.axis_raw("Mouse X"), frame == 2 ? 2.0f : 0.0f);
    EXPECT_EQ(in.mouse_button(0), frame == 2);
    // A touch still counts in the frame it ends: began in frame 2, moved in 3, ended in 4, gone in
    // 5.
    EXPECT_EQ(in.touch_count(), frame >= 2 && frame <= 4 ? 1 : 0);
    if (frame == 3) {
      // Guards the index below. Inside a lambda a failed ASSERT leaves only the lambda, so the
      // later frames still run.
      ASSERT_EQ(in.touch_count(), 1);
      EXPECT_EQ(in.touches()[0].phase, TouchPhase::moved);
      EXPECT_EQ(in.touches()[0].delta, Vec2(10, -10));
    }
    if (frame == 4) {
      ASSERT_EQ(in.touch_count(), 1);
      EXPECT_EQ(in.touches()[0].phase, TouchPhase::ended);
    }
  });
  EXPECT_TRUE(script.finished());
}

// Comparing the summed time strictly with "t" would delay the press to frame 31, at about 0.517 s.
// Scripts written in round seconds rely on the small tolerance shown here.
TEST(ScriptedInput, SummedFrameTimeJustShortOfTheEventStillCounts) {
  Input in = make_bindings();
  auto script =
      ScriptedInput::parse(json::parse(R"({"events": [{"t": 0.5, "press": "Jump"}]})"), in, "s");
  int fired = 0;
  run(script, in, 40, [&](int frame, double time) {
    if (frame == 30) {
      EXPECT_LT(time, 0.5);  // 30 x 1/60 summed falls just short of 0.5
    }
    // Keeps the last frame that saw the press, so the final check fails for a late press and also
    // for one that fires again by frame 40.
    if (in.button_down("Jump")) fired = frame;
  });
  EXPECT_EQ(fired, 30);
}

TEST(ScriptedInput, ErrorsNameTheFileAndTheEvent) {
  struct Case {
    const char* events;
    const char* message;
  };
  // The large numbers probe conversions: 4294967297 is 2^32 + 1 and would wrap to touch id 1 in 32
  // bits, 18446744073709551615 is 2^64 - 1 and would turn into -1 when made signed, and 1e39 is
  // beyond the range of a float. Each must be refused, not quietly changed.
  const Case cases[] = {
      {R"({"t": 1, "press": "Jmp"})", "unknown button \"Jmp\""},
      {R"({"t": 1, "hold": 3})", "\"hold\" must be a string"},
      {R"({"t": 1, "axis": "Sideways", "value": 1})", "unknown axis \"Sideways\""},
      {R"({"t": 1, "axis": "Mouse X", "value": 1})", "unknown axis \"Mouse X\""},
      {R"({"t": 1, "axis": "Horizontal"})", "missing field \"value\""},
      {R"({"t": 1, "axis": "Horizontal", "value": "1"})", "\"value\" must be a number"},
      {R"({"t": 1, "key": "Spacebar"})", "unknown key \"Spacebar\""},
      {R"({"t": 1, "jump": "Jump"})", "unknown event kind"},
      {R"({"press": "Jump"})", "missing field \"t\""},
      {R"({"t": 1, "frame": 2, "press": "Jump"})", "give \"t\" or \"frame\", not both"},
      {R"({"frame": 0, "press": "Jump"})", "\"frame\" must be a frame number from 1 on"},
      {R"({"frame": 1.5, "press": "Jump"})", "\"frame\" must be a frame number from 1 on"},
      {R"({"t": 1, "gamepad_axis": "LeftZ", "value": 1})", "unknown gamepad axis \"LeftZ\""},
      {R"({"t": 1, "gamepad_button": "A", "down": "yes"})", "\"down\" must be true or false"},
      {R"({"t": 1, "gamepad_button": "Turbo", "down": true})", "unknown gamepad button"},
      {R"({"t": 1, "mouse_position": [1]})", "\"mouse_position\" must be a pair"},
      {R"({"t": 1, "screen": [-1, 5]})", "\"screen\" must not be negative"},
      {R"({"t": 1, "dpi": 0})", "\"dpi\" must be greater than 0"},
      {R"({"t": 1, "dpi": "high"})", "\"dpi\" must be a number"},
      {R"({"t": 1, "focus": 0})", "\"focus\" must be true or false"},
      {R"({"t": "soon", "press": "Jump"})", "\"t\" must be a number"},
      {R"({"t": -1, "press": "Jump"})", "\"t\" must not be negative"},
      {R"({"t": 1, "press": "Jump", "hold": "Run"})", "more than one event kind"},
      {R"({"t": 1, "press": "Jump", "value": 2})", "unknown field \"value\""},
      {R"({"t": 1, "touch": 1, "phase": "lifted", "pos": [1, 2]})", "unknown touch phase"},
      {R"({"t": 1, "touch": 1, "phase": "began", "pos": [1]})", "\"pos\" must be a pair"},
      {R"({"t": 1, "touch": 1.5, "phase": "began", "pos": [1, 2]})",
       "\"touch\" must be an integer"},
      {R"({"t": 1, "mouse": [1, "2"]})", "\"mouse\" must be a pair"},
      {R"({"t": 1, "mouse": [1e39, 0]})", "\"mouse\" must be a pair"},
      {R"({"t": 1, "touch": 1, "phase": "began", "pos": [0, -1e39]})", "\"pos\" must be a pair"},
      {R"({"t": 1, "touch": 4294967297, "phase": "began", "pos": [1, 2]})",
       "\"touch\" must be an integer"},
      {R"({"t": 1, "touch": 18446744073709551615, "phase": "began", "pos": [1, 2]})",
       "\"touch\" must be an integer from 0 to 2147483647, got 18446744073709551615"},
      {R"({"t": 1, "touch": -1, "phase": "began", "pos": [1, 2]})",
       "\"touch\" must be an integer from 0 to 2147483647, got -1"},
      {R"({"t": 1, "mouse_button": 3, "down": true})",
       "\"mouse_button\" must be an integer from 0 to 2"},
      {R"({"t": 1, "mouse_button": 18446744073709551615, "down": true})",
       "\"mouse_button\" must be an integer from 0 to 2, got 18446744073709551615"},
      {R"({"t": 1, "mouse_button": 0, "down": 1})", "\"down\" must be true or false"},
      {R"(5)", "an event must be an object"},
  };
  const Input in = make_bindings();
  for (const auto& c : cases) {
    // A valid event comes first, so the broken one has index 1 and an error that always named
    // events[0] would be caught.
    const std::string doc =
        std::string(R"({"events": [{"t": 0, "press": "Jump"}, )") + c.events + "]}";
    try {
      ScriptedInput::parse(json::parse(doc), in, "intro.json");
      ADD_FAILURE() << "no error for " << c.events;
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so this checks that the
      // message begins with the file and event.
      EXPECT_EQ(what.rfind("intro.json: events[1]: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << c.events << " gave: " << what;
    }
  }
}

// A recording plays as many frames as it recorded: an event after them could never be played,
// so the file disagrees with itself.
TEST(ScriptedInput, ARecordingWithEventsAfterItsLastFrameIsAnError) {
  struct Case {
    const char* recording;
    const char* message;  // empty: loads
  };
  // The limit is the last frame's number for "frame" and the sum of the frame times for "t": 3 x
  // 0.02 = 0.06 s, or 0.5 + 0.25 = 0.75 s. An event exactly on the limit still loads, and with
  // several events beyond it the first is the one reported. Without "frames" there is no limit.
  const Case cases[] = {
      {R"("frames": 3, "dt": 0.02, "events": [{"frame": 1, "press": "Jump"},
          {"frame": 500, "press": "Jump"}, {"frame": 900, "press": "Jump"}])",
       "rec.json: events[1]: frame 500 is after the last recorded frame (3)"},
      {R"("frames": 0, "dt": 0.02, "events": [{"frame": 1, "press": "Jump"}])",
       "rec.json: events[0]: frame 1 is after the last recorded frame (0)"},
      {R"("frames": 3, "dt": 0.02, "events": [{"t": 0.07, "press": "Jump"}])",
       "rec.json: events[0]: \"t\" 0.070000 is after the end of the recorded frames (0.060000 s)"},
      {R"("frames": 2, "frame_times": [0.5, 0.25], "events": [{"t": 0.8, "press": "Jump"}])",
       "is after the end of the recorded frames (0.750000 s)"},
      {R"("frames": 3, "dt": 0.02, "events": [{"frame": 3, "press": "Jump"},
          {"t": 0.06, "press": "Jump"}])",
       ""},
      {R"("events": [{"frame": 900, "press": "Jump"}])", ""},  // a script, not a recording
  };
  const Input in = make_bindings();
  for (const Case& c : cases) {
    const json doc = json::parse(std::string("{") + c.recording + "}");
    std::string error;
    try {
      ScriptedInput::parse(doc, in, "rec.json");
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    if (*c.message)
      EXPECT_NE(error.find(c.message), std::string::npos) << c.recording << " gave: " << error;
    else
      EXPECT_EQ(error, "") << c.recording;
  }
}

TEST(ScriptedInput, FileErrors) {
  testing_support::TempDir dir;
  const Input in = make_bindings();
  // Returns the error text, or an empty string when the file loads.
  const auto message = [&](const std::string& path) -> std::string {
    try {
      ScriptedInput::load(path, in);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_NE(message(dir.file("missing.json")).find("missing.json"), std::string::npos);
  // The stream is a temporary, destroyed at the end of the statement, so the text is written out
  // and the file closed before it is loaded.
  std::ofstream(dir.file("bad.json")) << "{\"events\": [";
  EXPECT_NE(message(dir.file("bad.json")).find("bad.json: not valid JSON"), std::string::npos);
  std::ofstream(dir.file("noevents.json")) << "{\"event\": []}";
  EXPECT_NE(message(dir.file("noevents.json")).find("noevents.json"), std::string::npos);
  std::ofstream(dir.file("ok.json")) << R"({"events": [{"t": 0.5, "key": "Space"}]})";
  EXPECT_EQ(message(dir.file("ok.json")), "");
  EXPECT_EQ(ScriptedInput::load(dir.file("ok.json"), in).events().size(), 1u);
}

// What behaviours see in one frame, for comparing a session with its replay.
struct InputSeen {
  // seen() fills this by position, so a new field has to go into the same place in both.
  bool jump, jump_down, run;
  float horizontal, horizontal_smoothed, vertical, mouse_x;
  int touches;
  Vec2 touch_delta;
  bool run_down = false, f_key = false, mouse_down = false;
  Vec2 mouse{0, 0};
  TouchPhase phase = TouchPhase::began;
  bool focused = true;
  float dpi = 0;
  // Compares floats exactly: a replayed axis or delta that differs in its last bit counts as a
  // different frame.
  bool operator==(const InputSeen&) const = default;
};

// Only the first touch is looked at in detail. With no touch the delta and phase take fixed
// values, which avoids indexing an empty list and keeps idle frames equal.
InputSeen seen(const Input& in) {
  return {in.button("Jump"),
          in.button_down("Jump"),
          in.button("Run"),
          in.axis_raw("Horizontal"),
          in.axis("Horizontal"),
          in.axis_raw("Vertical"),
          in.axis_raw("Mouse X"),
          in.touch_count(),
          in.touch_count() ? in.touches()[0].delta : Vec2(0, 0),
          in.button_down("Run"),
          in.key("F"),
          in.mouse_button(0),
          in.mouse_position(),
          in.touch_count() ? in.touches()[0].phase : TouchPhase::began,
          in.focused(),
          in.screen_dpi()};
}

// A session fed by every kind of source, one call after another as a device would, recorded
// from the input system and fed back in the same frames: every frame reads the same.
TEST(InputRecorder, RecordingReplaysTheSameSession) {
  auto session = [](int frame, Input& live) {
    if (frame == 3) live.press_virtual_button("Jump");
    if (frame == 4) live.press_virtual_button("Jump");  // presses in consecutive frames
    if (frame == 5) live.set_key("Space", true);
    if (frame == 9) live.set_key("Space", false);
    // Everything pressed here is up again when the calls end, so the replay can match only if the
    // recording holds both changes in their order.
    if (frame == 10) {  // down and up within one frame
      live.set_gamepad_button("A", true);
      live.set_gamepad_button("A", false);
      live.set_virtual_button("Run", true);
      live.set_virtual_button("Run", false);
      live.set_key("F", true);
      live.set_key("F", false);
    }
    // Ramps from 0 in frame 12 to 0.85 in frame 29. The D key is down from frame 20 to 24, so two
    // sources drive Horizontal at once.
    if (frame >= 12 && frame < 30) live.set_virtual_axis("Horizontal", 0.05f * (frame - 12));
    if (frame == 30) live.set_virtual_axis("Horizontal", 0);
    if (frame == 20) live.set_key("D", true);
    if (frame == 25) live.set_key("D", false);
    if (frame == 15) live.set_gamepad_axis("LeftY", -0.75f);
    if (frame == 40) live.set_gamepad_axis("LeftY", 0);
    // Two deltas in the same frame have to add up in the replay too; a third of the frame number
    // mostly has no exact float, which tests the precision of the saved values.
    if (frame % 7 == 0) live.add_mouse_delta({float(frame) / 3, 1});
    if (frame % 7 == 0) live.add_mouse_delta({0.1f, 0.2f});
    if (frame == 33) live.set_virtual_button("Run", true);
    if (frame == 44) live.set_virtual_button("Run", false);
    if (frame == 35) live.touch_event(1, TouchPhase::began, {10, 10});
    if (frame == 35) live.touch_event(1, TouchPhase::ended, {12, 10});  // a tap in one frame
    if (frame == 37) live.touch_event(2, TouchPhase::began, {10, 10});
    if (frame == 38) live.touch_event(2, TouchPhase::moved, {30, 15.5f});
    if (frame == 39) live.touch_event(2, TouchPhase::ended, {31, 15});
    if (frame == 45) live.set_mouse_position({100.25f, 200});
    if (frame == 45) live.set_mouse_button(0, true);
    if (frame == 47) live.set_mouse_button(0, false);
    // The same size is set again in the next frame, and the same dpi below: a repeated value must
    // not upset the replay.
    if (frame == 50) live.set_screen_size({800, 600});
    if (frame == 51) live.set_screen_size({800, 600});
    if (frame == 52) live.set_screen_dpi(320);
    if (frame == 53) live.set_screen_dpi(320);
    if (frame == 54) live.set_focused(false);
    if (frame == 57) live.set_focused(true);
  };
  testing_support::TempDir dir;
  std::vector<InputSeen> original;
  std::vector<float> frameTimes;
  {
    test::TestWorld live;
    // The world takes ownership just below; the plain pointer is kept to save the recording and is
    // valid only until this block ends.
    auto* recorder = new InputRecorder(*live, 7);
    live->add_service(std::unique_ptr<Service>(recorder));
    live.feed_every_frame(
        [&](Input& in) { session(static_cast<int>(live->time().frame_count), in); });
    for (int frame = 1; frame <= 60; ++frame) {
      // Every third frame takes 1/45 s and the others 1/60 s.
      const float dt = frame % 3 ? 1.0f / 60 : 1.0f / 45;  // uneven, as a window's frames are
      live.step(1, dt);
      frameTimes.push_back(dt);
      original.push_back(seen(live->input()));
    }
    ASSERT_TRUE(recorder->save(dir.file("session.json")));
  }
  const json doc = ScriptedInput::read(dir.file("session.json"));
  const RecordedRun run = RecordedRun::parse(doc, "session.json");
  EXPECT_EQ(run.seed, 7u);
  EXPECT_EQ(run.mobile, false);
  EXPECT_EQ(run.frame_times, frameTimes);

  // Not given the recorded seed, as only the input is compared here and not the state of the
  // world.
  test::TestWorld replay;
  replay->add_service(
      std::make_unique<ScriptPlayer>(ScriptedInput::parse(doc, replay->input(), "session.json")));
  for (size_t i = 0; i < original.size(); ++i) {
    // Stepping by the recorded times matters because the smoothed axis is part of the comparison.
    replay.step(1, run.frame_times[i]);
    EXPECT_TRUE(seen(replay->input()) == original[i]) << "frame " << i + 1;
  }
  // The screen size is not part of InputSeen, so it is checked once at the end.
  EXPECT_EQ(replay->input().screen_size(), Vec2(800, 600));
  // The session really had presses, taps and movement in it.
  auto any = [&](auto pred) { return std::any_of(original.begin(), original.end(), pred); };
  EXPECT_TRUE(any([](const InputSeen& s) { return s.jump_down; }));
  EXPECT_TRUE(any([](const InputSeen& s) { return s.run; }));
  EXPECT_TRUE(any([](const InputSeen& s) { return s.horizontal_smoothed > 0.5f; }));
  EXPECT_TRUE(any([](const InputSeen& s) { return s.touches > 0; }));
  EXPECT_TRUE(any([](const InputSeen& s) { return !s.focused; }));
  EXPECT_EQ(replay->input().screen_dpi(), 320.0f);
}

// What the on-screen controls feed follows from the touches and is not recorded.
TEST(InputRecorder, OnlyWhatComesFromOutsideTheGameIsRecorded) {
  test::TestWorld w;
  auto* recorder = new InputRecorder(*w, 1);
  w->add_service(std::unique_ptr<Service>(recorder));
  w.feed([](Input& in) { in.press_virtual_button("Jump"); });
  w.step();
  // Set on the input directly and not through feed(), so the recorder leaves it out. Were it
  // recorded, a replay would apply it on top of the game setting it again.
  w->input().set_virtual_axis("Horizontal", 1);  // as a behaviour or a control would
  w.step();
  // Must hold before the indexing below: the press fed for the first step is the single event, in
  // frame 1.
  ASSERT_EQ(recorder->events().size(), 1u);
  EXPECT_EQ(recorder->events()[0].kind, InputEvent::Kind::press);
  EXPECT_EQ(recorder->events()[0].frame, 1u);
}

}  // namespace
}  // namespace fr

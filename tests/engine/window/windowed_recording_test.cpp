// A session played through a real window's event queue under the virtual display, at uneven
// frame times, recorded and replayed headless: the whole world's state is the same in every
// frame.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/input/scripted_input.h"
#include "engine/runtime/runtime.h"
#include "engine/trace/state_hash.h"
#include "game/game_types.h"
#include "tests/engine/temp_dir.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

// SDL copies the event into its queue, so the local may go out of scope. A failed assertion here
// leaves only this function, and the test runs on to its later checks.
void push(SDL_Event e) {
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void key(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  push(e);
}

// What a player does in frame f: keys, a quick tap of the jump key, mouse looks and clicks, a
// finger and a gamepad stick.
void play_frame(int f) {
  // W is never released, so the player keeps walking up to the last frame.
  if (f == 2) key(SDL_SCANCODE_W, true);
  if (f == 10) key(SDL_SCANCODE_LSHIFT, true);
  if (f == 20) {
    // Both events wait in the queue for the same step, so the key is already up when the frame
    // runs; the recording has to keep the press all the same.
    key(SDL_SCANCODE_SPACE, true);
    key(SDL_SCANCODE_SPACE, false);
  }
  if (f >= 12 && f < 30) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 600 + f;
    e.motion.y = 300;
    e.motion.xrel = 4;
    e.motion.yrel = f % 2 ? -1 : 2;
    push(e);
  }
  if (f == 24 || f == 25) {
    SDL_Event e{};
    e.type = f == 24 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 640;
    e.button.y = 300;
    push(e);
  }
  if (f == 14 || f == 16 || f == 18) {
    SDL_Event e{};
    e.type = f == 14 ? SDL_FINGERDOWN : f == 16 ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.fingerId = 77;
    // A fraction of the window's width, not pixels: 0.80, 0.82 and 0.84 for the three events.
    e.tfinger.x = 0.8f + 0.01f * static_cast<float>(f - 14);
    e.tfinger.y = 0.5f;
    push(e);
  }
  if (f == 28 || f == 34) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = f == 28 ? 20000 : 0;
    push(e);
  }
  if (f == 32) key(SDL_SCANCODE_LSHIFT, false);
}

TEST(WindowedRecording, ReplaysHeadlessToTheSameStateHash) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display (run under xvfb-run)";
  register_game_types();
  constexpr uint64_t kSeed = 6;
  // Indexed by f % 6 with f starting at 1, so frame 1 takes 0.021 and frame 6 is the first to take
  // the entry at index 0.
  const float kTimes[] = {1.0f / 60, 0.021f, 1.0f / 75, 0.034f, 1.0f / 60, 0.0125f};
  testing_support::TempDir dir;
  const std::string path = dir.file("windowed.json");
  std::vector<uint64_t> live;
  Vec3 start{0}, end{0};
  {
    RuntimeOptions o;
    o.headless = false;
    o.hidden_window = true;
    o.data_dir = "-";
    o.seed = kSeed;
    std::unique_ptr<World> w = make_world(o);
    w->app().skip_intro = true;
    w->scene_loader(*w, "city");
    auto recorder = std::make_unique<InputRecorder>(*w, kSeed);
    // The reference is taken before ownership moves to the world, and is good only while that
    // world lives, so saving happens inside this block.
    InputRecorder& r = *recorder;
    w->add_service(std::move(recorder));
    start = w->find("Player")->transform().position();
    for (int f = 1; f <= 40; ++f) {
      // Events are pushed before the step, so that they are waiting when the frame reads the
      // queue.
      play_frame(f);
      w->step(kTimes[f % 6]);
      live.push_back(state_hash(*w));
    }
    end = w->find("Player")->transform().position();
    ASSERT_TRUE(r.save(path));
    EXPECT_GT(r.events().size(), 20u) << "the window delivered the session";
  }
  // Without this check, two worlds in which nothing happened would also match.
  EXPECT_GT(distance(start, end), 0.5f) << "the keys moved the player";

  const nlohmann::json doc = ScriptedInput::read(path);
  const RecordedRun run = RecordedRun::parse(doc, path);
  ASSERT_EQ(run.frame_times.size(), live.size());
  // Both values are optional in a recording and are dereferenced below.
  ASSERT_TRUE(run.seed && run.skip_intro);
  test::TestWorld replay(*run.seed);
  replay->app().skip_intro = *run.skip_intro;
  // The same order as in the live run: the intro flag, the scene, then the extra service.
  replay->scene_loader(*replay, "city");
  replay->add_service(
      std::make_unique<ScriptPlayer>(ScriptedInput::parse(doc, replay->input(), path)));
  for (size_t i = 0; i < live.size(); ++i) {
    // Steps by the times read from the file, not by kTimes, so they too must survive saving. The
    // first differing frame stops the test, as later ones would only follow from it.
    replay.step(1, run.frame_times[i]);
    ASSERT_EQ(state_hash(*replay), live[i]) << "the state differs from frame " << i + 1;
  }
}

}  // namespace
}  // namespace fr

/*
 * Runs coroutine routines in a test world stepped frame by frame and checks in which frame each
 * wait ends. A Script starts its body from start(), which comes with the first step, and the body
 * writes notes stamped with the frame number for the test to compare. Further tests end routines
 * through their owner, by handle or from inside, and read the scheduler's count to see that none
 * is left behind. Repeater covers the related repeated calls of a method by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/routines_scheduler.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

// Records, frame by frame, what its routine did.
class Script : public Behaviour {
 public:
  std::vector<std::string> log;
  // Must be set before the first step, because start() reads it once; left empty, no routine
  // starts.
  std::function<Routine(Script&)> body;
  // Kept so that a test can stop this one routine from outside.
  RoutineHandle handle;
  void start() override {
    if (body) handle = start_routine(body(*this));
  }
  void note(const std::string& what) {
    log.push_back(what + "@" + std::to_string(world().time().frame_count));
  }
};

Routine waits_seconds(Script& s) {
  s.note("begin");
  co_await wait_seconds(0.5f);
  s.note("half");
  co_await next_frame();
  s.note("next");
  co_await end_of_frame();
  s.note("eof");
}

TEST(Routines, RunAtOnceToTheFirstWaitThenResumeWhenTheWaitIsOver) {
  test::TestWorld w;
  auto& s = w->create_object("s").add_component<Script>();
  s.body = waits_seconds;
  w.step();  // frame 1: start runs the routine up to its first wait
  ASSERT_EQ(s.log, std::vector<std::string>{"begin@1"});
  // Started at t = 1/60; 0.5 s later is frame 31 even though summed frame times fall short.
  w.step(29);
  // Steps 2 to 30 leave the log alone: the wait is due at 1/60 + 30/60 s, which is frame 31.
  EXPECT_EQ(s.log.size(), 1u);
  w.step();
  EXPECT_EQ(s.log.back(), "half@31");
  w.step();
  ASSERT_EQ(s.log.size(), 4u);
  EXPECT_EQ(s.log[2], "next@32");
  // The end-of-frame wait resumes within the frame that asked for it, so both notes carry 32.
  EXPECT_EQ(s.log[3], "eof@32");
  EXPECT_EQ(w->routines().count(), 0u);
}

Routine waits_real(Script& s) {
  co_await wait_real_seconds(0.1f);
  s.note("real");
}

Routine waits_game(Script& s) {
  co_await wait_seconds(0.1f);
  s.note("game");
}

TEST(Routines, TimeScaleStopsGameWaitsButNotRealOnes) {
  test::TestWorld w;
  w->time().time_scale = 0;
  auto& a = w->create_object("a").add_component<Script>();
  a.body = waits_real;
  auto& b = w->create_object("b").add_component<Script>();
  b.body = waits_game;
  w.step(20);
  // Real time still passes at scale 0: 0.1 s is six frames of 1/60 s, counted from the start in
  // frame 1, hence frame 7.
  EXPECT_EQ(a.log, std::vector<std::string>{"real@7"});
  EXPECT_TRUE(b.log.empty());
  w->time().time_scale = 1;
  // The game wait has made no progress so far, so it needs its full six frames now; the seventh is
  // a margin for rounding.
  w.step(7);
  EXPECT_EQ(b.log.size(), 1u);
}

TEST(Routines, WaitUntilChecksFromTheNextFrame) {
  test::TestWorld w;
  bool flag = true;
  auto& s = w->create_object("s").add_component<Script>();
  // The captured reference lives in the lambda object, not in the coroutine's frame. Storing the
  // lambda in body keeps it alive across the waits.
  s.body = [&flag](Script& self) -> Routine {
    co_await wait_until([&flag] { return flag; });
    self.note("go");
    flag = false;
    co_await wait_until([&flag] { return flag; });
    self.note("again");
  };
  w.step();
  // The flag is already true, yet the routine does not pass the wait in the frame that began it.
  EXPECT_TRUE(s.log.empty());
  w.step();
  EXPECT_EQ(s.log, std::vector<std::string>{"go@2"});
  w.step(5);
  EXPECT_EQ(s.log.size(), 1u);
  flag = true;
  w.step();
  // Frames 3 to 7 found the flag false; it is set between frames and seen by the check in frame 8.
  EXPECT_EQ(s.log.back(), "again@8");
}

Routine forever(Script& s) {
  while (true) {
    co_await next_frame();
    s.note("tick");
  }
}

struct EndCase {
  const char* name;
  std::function<void(World&, Script&)> end;
};

class RoutineEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(RoutineEnd, EndsWithItsOwner) {
  test::TestWorld w;
  auto& s = w->create_object("o").add_component<Script>();
  Ref<Script> alive(&s);
  s.body = forever;
  w.step(3);
  // The routine waits before its first note, so three frames give two ticks, in frames 2 and 3.
  ASSERT_EQ(s.log.size(), 2u);
  // Each way of ending is applied between frames, when the routine is suspended in next_frame.
  GetParam().end(*w, s);
  size_t before = s.log.size();
  w.step(3);
  EXPECT_EQ(w->routines().count(), 0u);
  // Destroyed behaviours are freed at the end of the frame: only look at the log while alive.
  if (alive) {
    EXPECT_EQ(s.log.size(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Owners, RoutineEnd,
    ::testing::Values(EndCase{"deactivate", [](World&, Script& s) { s.object().set_active(false); }},
                      EndCase{"destroy", [](World& w, Script& s) { w.destroy(s.object()); }},
                      EndCase{"destroy_component", [](World& w, Script& s) { w.destroy(s); }},
                      EndCase{"stop_all", [](World&, Script& s) { s.stop_all_routines(); }},
                      EndCase{"stop_one", [](World&, Script& s) { s.stop_routine(s.handle); }}),
    [](const auto& p) { return std::string(p.param.name); });

// Disabling differs from deactivating the object, which ends the routines: here the ticks of
// frames 3 and 4 follow the one of frame 2.
TEST(Routines, DisablingTheBehaviourKeepsItsRoutinesRunning) {
  test::TestWorld w;
  auto& s = w->create_object("o").add_component<Script>();
  s.body = forever;
  w.step(2);
  s.set_enabled(false);
  w.step(2);
  EXPECT_EQ(s.log.size(), 3u);
}

TEST(Routines, ARoutineThatDestroysItsOwnObjectEndsSafely) {
  test::TestWorld w;
  GameObject& o = w->create_object("o");
  auto& s = o.add_component<Script>();
  s.body = [](Script& self) -> Routine {
    co_await next_frame();
    // Destroys the owner while its own routine is still executing. The code up to the next wait
    // must still run, and that wait must not resume. The test then asks only the world, since the
    // Script is freed by that time.
    self.world().destroy(self.object());
    co_await next_frame();
    self.note("never");
  };
  w.step(4);
  EXPECT_EQ(w->routines().count(), 0u);
  EXPECT_EQ(w->find("o"), nullptr);
}

TEST(Routines, WaitRoutineResumesWhenTheOtherEnds) {
  test::TestWorld w;
  auto& s = w->create_object("o").add_component<Script>();
  s.body = [](Script& self) -> Routine {
    // This lambda is a temporary that is gone after the statement, which works because it captures
    // nothing: the Script comes in as a parameter, and parameters are kept in the coroutine's
    // frame.
    RoutineHandle inner = self.start_routine([](Script& me) -> Routine {
      co_await wait_seconds(0.1f);
      me.note("inner");
    }(self));
    co_await wait_routine(inner);
    self.note("outer");
  };
  w.step(12);
  ASSERT_EQ(s.log.size(), 2u);
  // The frame numbers are cut off, so the test fixes the order of the two notes but not whether
  // they share a frame.
  EXPECT_EQ(s.log[0].substr(0, 5), "inner");
  EXPECT_EQ(s.log[1].substr(0, 5), "outer");
}

class Repeater : public Behaviour {
 public:
  std::vector<uint64_t> calls;
  void Tick() { calls.push_back(world().time().frame_count); }
  // Registers the method under the string that invoke_repeating and cancel_invoke use to find it.
  static void declare(Fields<Repeater>& f) { f.method("Tick", &Repeater::Tick); }
};

TEST(Routines, InvokeRepeatingCallsAMethodByName) {
  test::TestWorld w;
  auto& r = w->create_object("r").add_component<Repeater>();
  w.step();
  r.invoke_repeating("Tick", 0.1f, 0.25f);
  // One second runs to about frame 61. At 15 frames apart the fifth call would fall in frame 67,
  // beyond this run but within the next one, where the cancel has to suppress it.
  w.run_for(1.0f);
  // Frame 1 + 0.1 s, then every 0.25 s.
  EXPECT_EQ(r.calls, (std::vector<uint64_t>{7, 22, 37, 52}));
  r.cancel_invoke("Tick");
  w.run_for(1.0f);
  EXPECT_EQ(r.calls.size(), 4u);
  // An unregistered name throws at the call itself, not when the first repeat is due.
  EXPECT_THROW(r.invoke_repeating("Nope", 0, 1), std::logic_error);
}

}  // namespace
}  // namespace fr

// The world's pause: game time stands, no physics step or animation runs, and only behaviours that
// run while paused get their calls, starts and routines; unscaled time goes on. The change takes
// effect from the next frame, and a scene change ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

// What a counter got.
struct PauseCounts {
  // The numbers sit in a plain base of their own so that a test can copy them out of a live
  // behaviour as a snapshot and compare later counts with it.
  int starts = 0, updates = 0, lates = 0, fixeds = 0, routineSteps = 0;
};

// Counts what it gets; whether it runs while paused is set per object.
class PauseCounter : public Behaviour, public PauseCounts {
 public:
  static void declare(Fields<PauseCounter>&) {}
  bool keepsRunning = false;
  bool runs_while_paused() const override { return keepsRunning; }
  void start() override {
    ++starts;
    // The routine begins only here, so a behaviour whose start is held back by the pause has no
    // routine steps either.
    start_routine(Count());
  }
  void update() override { ++updates; }
  void late_update() override { ++lates; }
  void fixed_update() override { ++fixeds; }
  // The wait comes before the count, so the first run up to next_frame() adds nothing and
  // routineSteps counts resumptions only.
  Routine Count() {
    for (;;) {
      co_await next_frame();
      ++routineSteps;
    }
  }
};

struct PausedWorld {
  test::TestWorld w;
  PauseCounter* game = nullptr;
  PauseCounter* menu = nullptr;
  GameObject* body = nullptr;

  PausedWorld() {
    register_type<PauseCounter>("PauseCounter");
    game = &w->create_object("game").add_component<PauseCounter>();
    menu = &w->create_object("menu").add_component<PauseCounter>();
    menu->keepsRunning = true;
    // With a collider and a rigidbody the body falls, so its position tells whether a physics step
    // ran: unchanged over the pause, different after it.
    body = &w->create_object("body");
    body->add_component<SphereCollider>();
    body->add_component<Rigidbody>();
  }
};

TEST(Pause, OnlyWhatRunsWhilePausedIsCalledAndGameTimeStands) {
  PausedWorld p;
  p.w.step(10);
  const double time = p.w->time().time;
  const double realTime = p.w->time().unscaled_time;
  const Vec3 falling = p.body->transform().position();
  const PauseCounts game = *p.game;
  const PauseCounts menu = *p.menu;
  p.w->set_paused(true);
  EXPECT_FALSE(p.w->paused()) << "from the next frame";
  p.w.step(30);
  EXPECT_TRUE(p.w->paused());
  EXPECT_EQ(p.w->time().time, time);
  EXPECT_EQ(p.w->time().delta_time, 0.0f);
  // Thirty frames at 60 per second are 0.5 s of real time, so 0.4 leaves a margin.
  EXPECT_GT(p.w->time().unscaled_time, realTime + 0.4);
  EXPECT_EQ(p.body->transform().position(), falling) << "a physics step ran";
  EXPECT_EQ(p.game->updates, game.updates);
  EXPECT_EQ(p.game->lates, game.lates);
  EXPECT_EQ(p.game->fixeds, game.fixeds);
  EXPECT_EQ(p.game->routineSteps, game.routineSteps);
  // Exactly 30 more: the pause already holds in the first of these frames, and the menu misses
  // none of them.
  EXPECT_EQ(p.menu->updates, menu.updates + 30);
  EXPECT_EQ(p.menu->lates, menu.lates + 30);
  EXPECT_EQ(p.menu->routineSteps, menu.routineSteps + 30);
  EXPECT_EQ(p.menu->fixeds, menu.fixeds) << "no physics step while paused";

  p.w->set_paused(false);
  p.w.step(1);
  EXPECT_FALSE(p.w->paused());
  EXPECT_EQ(p.game->updates, game.updates + 1);
  EXPECT_GT(p.w->time().time, time);
  // One frame is enough. Ten frames give 0.1667 s, which is eight 0.02 s steps with 0.0067 s left
  // over; the eleventh brings that to 0.0233 s and so a ninth step.
  EXPECT_NE(p.body->transform().position(), falling);
}

TEST(Pause, ABehaviourEnabledWhilePausedStartsWhenPlayGoesOn) {
  PausedWorld p;
  p.w.step(1);
  p.w->set_paused(true);
  p.w.step(1);
  auto& late = p.w->create_object("late").add_component<PauseCounter>();
  auto& lateMenu = p.w->create_object("lateMenu").add_component<PauseCounter>();
  // Setting the flag after add_component is early enough, because start waits for the next step.
  lateMenu.keepsRunning = true;
  p.w.step(5);
  EXPECT_EQ(late.starts, 0);
  EXPECT_EQ(lateMenu.starts, 1);
  p.w->set_paused(false);
  p.w.step(1);
  EXPECT_EQ(late.starts, 1);
  EXPECT_EQ(late.updates, 1);
}

TEST(Pause, ASceneChangeEndsThePause) {
  test::TestWorld w;
  w.load(R"({"objects": [{"name": "a"}]})");
  w->scene_loader = [](World& world, const std::string&) { world.create_object("b"); };
  w->set_paused(true);
  w.step(2);
  ASSERT_TRUE(w->paused());
  w->load_scene("next");
  // The scene is replaced at the end of this frame, which is itself still paused, so the end of
  // the pause shows only in the step after it.
  w.step(1);
  EXPECT_NE(w->find("b"), nullptr);
  const double time = w->time().time;
  w.step(1);
  EXPECT_FALSE(w->paused());
  EXPECT_GT(w->time().time, time);
}

}  // namespace
}  // namespace fr

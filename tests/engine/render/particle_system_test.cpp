/*
 * Checks how a ParticleSystem emits, ages and drops its particles by running game time in a
 * headless world and reading the live count and positions. The fixture builds one system with
 * round numbers, so that each expected count can be worked out by hand; a test then starts it,
 * runs the world and looks again. Two tests outside the fixture use worlds of their own, one to
 * compare two runs and one to load from scene text.
 */
#include <gtest/gtest.h>

#include "platform/render.h"
#include "tests/engine/render/render_fixture.h"

namespace fr {
namespace {

class Particles : public ::testing::Test {
 protected:
  // With the default arguments the system comes back idle, so a test has to call play() before
  // anything is emitted. Later changes to its fields still work through the returned reference.
  ParticleSystem& make(bool looping, bool play_on_awake = false) {
    GameObject& o = w->create_object("smoke");
    o.transform().set_position({1, 2, 3});
    ParticleSystem& p = o.add_component<ParticleSystem>();
    p.play_on_awake = play_on_awake;
    p.looping = looping;
    p.rate = 20;
    p.lifetime = 1;
    p.duration = 0.5f;
    if (!play_on_awake) p.clear();  // added in code, it woke up (and started) at once
    w.step();
    return p;
  }
  test::RenderWorld w;
};

TEST_F(Particles, PlayingEmitsAtItsRate) {
  ParticleSystem& p = make(true);
  EXPECT_FALSE(p.is_playing());
  p.play();
  EXPECT_TRUE(p.is_playing());
  w.run_for(0.5f);
  // 20 per second; lifetimes vary by a fifth either way, so none has died yet.
  EXPECT_NEAR(p.particle_count(), 10, 1);
  // The object stands at y = 2, so subtracting 2 leaves how far a particle has risen. The mean is
  // tested because the newest ones have hardly moved.
  float sum = 0;
  for (int i = 0; i < p.particle_count(); ++i)
    sum += p.particles()[i].position.y - 2.0f;
  EXPECT_GT(sum / static_cast<float>(p.particle_count()), 0.1f);  // they rise along local up
}

TEST_F(Particles, StopEndsTheEmissionAndLetsTheLiveParticlesDie) {
  ParticleSystem& p = make(true);
  p.play();
  w.run_for(0.5f);
  const int alive = p.particle_count();
  ASSERT_GT(alive, 0);
  p.stop();
  EXPECT_FALSE(p.is_emitting());
  EXPECT_TRUE(p.is_playing());
  w.step();
  EXPECT_LE(p.particle_count(), alive);
  // Lifetimes reach 1.2 s, so even a particle born just before stop() is gone.
  w.run_for(1.25f);  // longer than the longest lifetime
  EXPECT_EQ(p.particle_count(), 0);
  EXPECT_FALSE(p.is_playing());
}

TEST_F(Particles, ANonLoopingEffectStopsEmittingAfterItsDuration) {
  ParticleSystem& p = make(false);
  p.play();
  // 0.6 s is past the 0.5 s duration but short of the shortest lifetime of 0.8 s: emission is over
  // while all 20 * 0.5 = 10 particles still live.
  w.run_for(0.6f);
  EXPECT_FALSE(p.is_emitting());
  EXPECT_TRUE(p.is_playing());
  EXPECT_NEAR(p.particle_count(), 10, 1);  // half a second's worth
  w.run_for(1.25f);
  EXPECT_FALSE(p.is_playing());
}

TEST_F(Particles, PlayOnAwakeBurstAndTheParticleLimit) {
  // With a rate of 0 the burst is the only source, so 50 wanted particles against a limit of 30
  // leave exactly 30.
  w.load(R"({"objects": [{"name": "burst", "components": [{"type": "ParticleSystem",
      "rate": 0, "burst": 50, "maxParticles": 30}]}]})");
  const auto& p = *w->find("burst")->get_component<ParticleSystem>();
  EXPECT_TRUE(p.is_playing());
  EXPECT_EQ(p.particle_count(), 30);
}

TEST_F(Particles, GameTimeDrivesThemSoAPausedGameFreezesThem) {
  ParticleSystem& p = make(true);
  p.play();
  w.run_for(0.25f);
  const int n = p.particle_count();
  const Vec3 where = p.particles()[0].position;
  // Without the pause, the next second would add about 20 particles.
  w->time().time_scale = 0;
  w.run_for(1.0f);
  EXPECT_EQ(p.particle_count(), n);
  EXPECT_EQ(p.particles()[0].position, where);
}

TEST_F(Particles, ClearRemovesEverything) {
  ParticleSystem& p = make(true);
  p.play();
  w.run_for(0.25f);
  // Unlike stop(), this ends playing at once, with no step in between.
  p.clear();
  EXPECT_FALSE(p.is_playing());
  EXPECT_EQ(p.particle_count(), 0);
}

TEST_F(Particles, SizeAndColourBlendOverALifetime) {
  ParticleSystem& p = make(true);
  p.size = 1;
  p.end_size = 3;
  p.color = {1, 1, 1, 1};
  p.end_color = {0, 0, 0, 0};
  // Halfway through a lifetime of 1, the size is 1 + (3 - 1) * 0.5 = 2 and the alpha 0.5.
  ParticleSystem::Particle half{{0, 0, 0}, {0, 0, 0}, 0.5f, 1.0f};
  EXPECT_FLOAT_EQ(p.particle_size(half), 2);
  EXPECT_FLOAT_EQ(p.particle_color(half).a, 0.5f);
}

TEST(ParticlesDeterminism, TheSameSceneGivesTheSameParticles) {
  auto run = [] {
    test::RenderWorld w;
    GameObject& o = w->create_object("spray");
    o.add_component<ParticleSystem>().spread = 60;
    w.run_for(0.5f);
    const ParticleSystem& p = *o.get_component<ParticleSystem>();
    std::vector<Vec3> out;
    for (int i = 0; i < p.particle_count(); ++i)
      out.push_back(p.particles()[i].position);
    return out;
  };
  const std::vector<Vec3> a = run();
  // Two empty runs would be equal too and prove nothing.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, run());
}

TEST(ParticlesScene, LoadsFromTheSceneAndRejectsBadValues) {
  test::RenderWorld w;
  w.load(R"({"objects": [{"name": "dust", "components": [{"type": "ParticleSystem",
      "rate": 5, "lifetime": 2, "looping": false, "duration": 1, "playOnAwake": false}]}]})");
  auto* p = w->find("dust")->get_component<ParticleSystem>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->rate, 5);
  EXPECT_FALSE(p->is_playing());
  EXPECT_THROW(w.load(R"({"objects": [{"name": "bad", "components": [{"type": "ParticleSystem",
      "lifetime": 0}]}]})"),
               std::exception);
}

}  // namespace
}  // namespace fr

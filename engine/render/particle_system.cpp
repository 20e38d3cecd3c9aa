/*
 * Simulates particles in a pool whose first count_ entries are the live ones. play() sizes the
 * pool, restarts the clock if the system was not emitting, and sends out the burst; each update
 * then ages, moves and removes particles before emitting new ones from an accumulated credit. Size
 * and colour are worked out from a particle's age when asked for.
 */
#include <algorithm>
#include <cmath>

#include "engine/render/render_registry.h"
#include "platform/render.h"
#include "platform/world.h"

namespace fr {
namespace {

// A small generator of its own, so particles never disturb the game's seeded random sequence.
float next_unit(uint64_t& s) {
  // An xorshift step; a state of zero would stay zero for good. The top 24 bits over 2^24 give a
  // float from 0 up to, but not including, 1.
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return static_cast<float>(s >> 40) / static_cast<float>(1ull << 24);
}

Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleSystem::declare(Fields<ParticleSystem>& f) {
  f.field("rate", &ParticleSystem::rate)
      .field("burst", &ParticleSystem::burst)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("speed", &ParticleSystem::speed)
      .field("spread", &ParticleSystem::spread)
      .field("direction", &ParticleSystem::direction)
      .field("size", &ParticleSystem::size)
      .field("endSize", &ParticleSystem::end_size)
      .field("color", &ParticleSystem::color)
      .field("endColor", &ParticleSystem::end_color)
      .field("gravity", &ParticleSystem::gravity)
      .field("looping", &ParticleSystem::looping)
      .field("duration", &ParticleSystem::duration)
      .field("playOnAwake", &ParticleSystem::play_on_awake)
      .field("maxParticles", &ParticleSystem::max_particles)
      .field("material", &ParticleSystem::material)
      .state("emitting", &ParticleSystem::emitting_);
  f.method("Play", &ParticleSystem::play).method("Stop", &ParticleSystem::stop);
}

std::string ParticleSystem::validate() const {
  // Written as a negated range so that NaN, which fails every comparison, is rejected too.
  if (!(rate >= 0 && rate <= 1e6f)) return "rate must lie in 0..1000000 per second";
  if (burst < 0 || burst > 100000) return "burst must lie in 0..100000";
  if (!(lifetime > 0 && lifetime <= 3600)) return "lifetime must lie in (0, 3600] seconds";
  if (max_particles < 1 || max_particles > 100000) return "maxParticles must lie in 1..100000";
  if (!looping && duration < 0) return "duration must not be negative";
  return {};
}

void ParticleSystem::awake() {
  // Every system gets its own sequence, the same from run to run.
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : object().path())
    h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ull;
  // The path's hash is the seed; setting the low bit keeps it from being zero, which next_unit()
  // could not leave.
  rng_ = h | 1;
  if (play_on_awake) play();
}

void ParticleSystem::play() {
  // A changed max_particles takes effect here, at the next play(). When the pool shrinks, count_
  // is cut so that it stays within it.
  if (particles_.size() != static_cast<size_t>(std::max(max_particles, 1))) {
    particles_.resize(static_cast<size_t>(std::max(max_particles, 1)));
    count_ = std::min(count_, particles_.size());
  }
  // Playing again while still emitting keeps the clock and the credit, yet sends out another
  // burst.
  if (!emitting_) {
    emit_time_ = 0;
    emit_credit_ = 0;
  }
  emitting_ = true;
  emit(burst);
}

// Live particles go on moving until they expire; clear() drops them at once.
void ParticleSystem::stop() {
  emitting_ = false;
}

void ParticleSystem::clear() {
  emitting_ = false;
  count_ = 0;
}

void ParticleSystem::emit(int n) {
  if (n <= 0 || particles_.empty()) return;
  const Transform& t = transform();
  const Vec3 origin = t.position();
  Vec3 axis = t.transform_direction(direction);
  axis = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3(0, 1, 0);
  // Two axes across the cone.
  const Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  // The helper switches to X for a nearly vertical axis, because the cross product of almost
  // parallel vectors has no reliable direction.
  const Vec3 u = glm::normalize(glm::cross(axis, helper));
  const Vec3 v = glm::cross(axis, u);
  // A spread of 0 makes this 1, so every particle follows the axis; 180 makes it -1 and covers the
  // whole sphere.
  const float cos_max = std::cos(std::clamp(spread, 0.0f, 180.0f) * kDeg2Rad);
  for (int i = 0; i < n && count_ < particles_.size(); ++i) {
    // Uniform over the spherical cap of the cone.
    const float z = 1 - next_unit(rng_) * (1 - cos_max);
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    const float phi = 2 * kPi * next_unit(rng_);
    const Vec3 dir = axis * z + u * (r * std::cos(phi)) + v * (r * std::sin(phi));
    Particle& p = particles_[count_++];
    p.position = origin;
    p.velocity = dir * speed;
    p.age = 0;
    // Varies from 0.8 to 1.2 times the set value: 5 seconds becomes 4 to 6.
    p.lifetime = lifetime * (0.8f + 0.4f * next_unit(rng_));
  }
}

void ParticleSystem::update() {
  simulate(world().time().delta_time);
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0) return;
  // Age and move the live particles; the dead are replaced by the last live one.
  const Vec3 fall(0, -gravity * dt, 0);
  for (size_t i = 0; i < count_;) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The index stays put, since the particle moved into this place has not been aged yet. Order
      // in the pool is therefore not order of birth.
      p = particles_[--count_];
      continue;
    }
    p.velocity += fall;
    p.position += p.velocity * dt;
    ++i;
  }
  if (!emitting_) return;
  float active = dt;
  if (!looping) {
    // Only the part of the step before the end emits: with duration 1, emit_time_ 0.9 and dt 0.25,
    // that is 0.1 seconds.
    const float left = duration - emit_time_;
    active = std::clamp(left, 0.0f, dt);
  }
  emit_time_ += dt;
  emit_credit_ += rate * active;
  // The fraction is carried over, so low rates still emit: rate 10 and dt 0.25 add 2.5, which
  // emits 2 and leaves 0.5. New particles come after the move and so start exactly at the origin.
  const int n = static_cast<int>(emit_credit_);
  emit_credit_ -= static_cast<float>(n);
  emit(n);
  if (!looping && emit_time_ >= duration) emitting_ = false;
}

// Runs linearly from size at birth to end_size at the end of the particle's own lifetime.
float ParticleSystem::particle_size(const Particle& p) const {
  const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
  return size + (end_size - size) * t;
}

Color ParticleSystem::particle_color(const Particle& p) const {
  return mix(color, end_color, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

void ParticleSystem::on_enable() {
  if (RenderRegistry* r = render_registry(world())) r->add(*this);
}

void ParticleSystem::on_disable() {
  if (RenderRegistry* r = render_registry(world())) r->remove(*this);
}

}  // namespace fr

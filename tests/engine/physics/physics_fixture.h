// A small world with physics for the physics tests: boxes, spheres, movers and bodies placed in
// a line or two of code, stepped at a fixed frame time.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/install.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace fr::test {

inline constexpr float kPhysicsDt = 1.0f / 60.0f;

// Counts the trigger and collision notifications its object receives.
class ContactLog : public Behaviour {
 public:
  int enters = 0, stays = 0, exits = 0, collisions = 0;
  std::vector<std::string> log;  // "enter Name", "exit Name", "hit Name"
  std::vector<Collision> hits;

  void on_trigger_enter(Collider& other) override {
    ++enters;
    log.push_back("enter " + other.object().name());
  }
  void on_trigger_stay(Collider&) override { ++stays; }
  void on_trigger_exit(Collider& other) override {
    ++exits;
    log.push_back("exit " + other.object().name());
  }
  void on_collision_enter(const Collision& c) override {
    ++collisions;
    hits.push_back(c);
    log.push_back("hit " + c.object()->name());
  }
};

struct PhysicsWorld {
  World world;

  PhysicsWorld() {
    install_physics(world);
    world.layers().names[8] = "Player";
    world.layers().names[9] = "Drone";
  }

  Physics& physics() { return world.physics(); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i)
      world.step(kPhysicsDt);
  }
  // Steps frames until the next physics step has run (frames at 1/60 s hold 0 or 1 of them).
  void physics_step() {
    double before = world.time().fixed_time;
    while (world.time().fixed_time == before)
      world.step(kPhysicsDt);
  }

  GameObject& object(const std::string& name, Vec3 position, int layer = 0) {
    GameObject& o = world.create_object(name);
    o.set_layer(layer);
    o.transform().set_position(position);
    return o;
  }
  GameObject& box(const std::string& name, Vec3 position, Vec3 size = Vec3(1), int layer = 0) {
    GameObject& o = object(name, position, layer);
    o.add_component<BoxCollider>().set_size(size);
    return o;
  }
  GameObject& trigger_box(const std::string& name, Vec3 position, Vec3 size = Vec3(1)) {
    GameObject& o = box(name, position, size);
    o.get_component<BoxCollider>()->set_trigger(true);
    return o;
  }
  // A floor whose top face is at y = top.
  GameObject& floor(float top = 0, float half_width = 50) {
    return box("Floor", Vec3(0, top - 0.5f, 0), Vec3(2 * half_width, 1, 2 * half_width));
  }
  // A mover standing with its capsule bottom skin above y = ground.
  CharacterController& mover(Vec3 feet, float radius = 0.5f, float height = 2, float skin = 0.08f,
                             int layer = 0) {
    GameObject& o = object("Mover", feet + Vec3(0, skin, 0), layer);
    auto& m = o.add_component<CharacterController>();
    m.set_radius(radius);
    m.set_height(height);
    m.set_center(Vec3(0, height * 0.5f, 0));
    m.set_skin_width(skin);
    return m;
  }
  Rigidbody& body(const std::string& name, Vec3 position, Vec3 size = Vec3(1), float mass = 1) {
    GameObject& o = box(name, position, size);
    auto& rb = o.add_component<Rigidbody>();
    rb.set_mass(mass);
    return rb;
  }
};

// The bottom of a mover's capsule in world space.
inline float capsule_bottom(const CharacterController& m) {
  return m.transform().position().y + m.center().y - m.height() * 0.5f;
}

}  // namespace fr::test

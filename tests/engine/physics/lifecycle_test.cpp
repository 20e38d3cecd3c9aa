/*
 * Checks that the physics world stays consistent while colliders, bodies and whole scenes come and
 * go, including from inside trigger notifications, and that components load from JSON with their
 * fields validated. Shredder and OneShot change the world in the middle of a notification, while
 * ContactLog counters show which enters and exits still got through. Raycasts and overlap queries
 * then reveal colliders that were left behind or wrongly dropped. The scene tests feed JSON to
 * load_scene_json and look at the resulting world or the error text.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene_io/scene_loader.h"
#include "tests/engine/physics/physics_fixture.h"

namespace fr {
namespace {

using test::ContactLog;
using test::PhysicsWorld;

// Destroys whatever enters its volume.
class Shredder : public Behaviour {
 public:
  // The object goes away while its own enter is still being reported, so whoever delivers
  // notifications must not rely on it afterwards.
  void on_trigger_enter(Collider& other) override { world().destroy(other.object()); }
};

// Switches its own trigger off on the first touch.
class OneShot : public Behaviour {
 public:
  void on_trigger_enter(Collider&) override { get_component<Collider>()->set_enabled(false); }
};

TEST(PhysicsLifecycle, ObjectsDestroyedInsideNotificationsLeaveNoExitBehind) {
  PhysicsWorld w;
  w.floor();
  GameObject& pit = w.trigger_box("Pit", Vec3(0, 1, 0), Vec3(4, 2, 4));
  pit.add_component<Shredder>();
  auto& log = pit.add_component<ContactLog>();
  w.body("Crate", Vec3(0, 1, 0), Vec3(0.5f));
  w.mover(Vec3(1, 0, 0));
  w.step(3);
  // Both entries are logged although the Shredder on the same object destroys the visitors.
  EXPECT_EQ(log.enters, 2);
  EXPECT_EQ(log.exits, 0);
  EXPECT_EQ(w.world.find("Crate"), nullptr);
  EXPECT_EQ(w.world.find("Mover"), nullptr);
  std::vector<Collider*> found;
  // The sphere spans y = 0.4 to 1.6, clear of the floor but reaching where the crate stood, so
  // only the pit may answer.
  ASSERT_EQ(w.physics().overlap_sphere(Vec3(0.5f, 1, 0), 0.6f, found, LayerMask{~0u}), 1);
  EXPECT_EQ(found[0]->object().name(), "Pit");
  // A late exit for the destroyed objects would turn up in these extra steps.
  w.step(3);
  EXPECT_EQ(log.exits, 0);
}

TEST(PhysicsLifecycle, ATriggerSwitchedOffInItsOwnEnterIsDroppedForBothSides) {
  PhysicsWorld w;
  w.floor();
  GameObject& plate = w.trigger_box("Plate", Vec3(0, 1, 0), Vec3(4, 2, 4));
  plate.add_component<OneShot>();
  CharacterController& m = w.mover(Vec3(0));
  auto& mover_log = m.object().add_component<ContactLog>();
  w.step(5);
  // The plate's own behaviour ran first and switched it off: the mover never heard of it.
  EXPECT_EQ(mover_log.enters, 0);
  EXPECT_EQ(mover_log.exits, 0);
  // Switching it back on with the mover still inside starts a new entry, which OneShot cuts short
  // again.
  plate.get_component<Collider>()->set_enabled(true);
  w.physics_step();
  EXPECT_EQ(mover_log.enters, 0);  // switched off again before the mover's turn
}

TEST(PhysicsLifecycle, DestroyingBodiesAndCollidersInAnyOrderKeepsTheWorldSound) {
  PhysicsWorld w;
  w.floor();
  Rigidbody& cart = w.body("Cart", Vec3(0, 1, 0));
  GameObject& mast = w.world.create_object("Mast", &cart.transform());
  mast.transform().set_local_position(Vec3(0, 1, 0));
  mast.add_component<BoxCollider>().set_size(Vec3(0.2f, 1, 0.2f));
  w.step(10);
  // The body goes first: its colliders stay in the world as fixed ones.
  w.world.destroy(cart);
  w.physics_step();
  RaycastHit hit;
  // The height is read back because the cart fell and took the mast along. The mast's centre is
  // above the cart's own box, so the ray meets the mast alone.
  ASSERT_TRUE(w.physics().raycast(Vec3(-5, mast.transform().position().y, 0), Vec3(1, 0, 0), hit));
  EXPECT_EQ(hit.object()->name(), "Mast");
  // Then the object with the body, its child first.
  Rigidbody& barrow = w.body("Barrow", Vec3(3, 1, 0));
  GameObject& handle = w.world.create_object("Handle", &barrow.transform());
  handle.add_component<SphereCollider>();
  w.step(5);
  w.world.destroy(handle);
  w.step(5);
  w.world.destroy(barrow.object());
  w.step(5);
  std::vector<RaycastHit> hits;
  // Anything left of the barrow or its handle would lie on this ray and add to the single hit on
  // the floor.
  ASSERT_EQ(w.physics().raycast_all(Vec3(3, 5, 0), Vec3(0, -1, 0), hits, 10, LayerMask{~0u}), 1);
  EXPECT_EQ(hits[0].object()->name(), "Floor");
}

TEST(PhysicsLifecycle, ClearingTheSceneMidContactStartsAfresh) {
  PhysicsWorld w;
  w.floor();
  GameObject& volume = w.trigger_box("Volume", Vec3(0, 1, 0), Vec3(4, 2, 4));
  auto& log = volume.add_component<ContactLog>();
  w.mover(Vec3(0));
  w.body("Crate", Vec3(1, 0.5f, 1), Vec3(0.5f));
  w.step(5);
  EXPECT_EQ(log.enters, 2);
  // The volume and its log belong to the cleared scene and are not read after this; the second
  // half works with new objects.
  w.world.clear_scene();
  w.step(2);
  std::vector<Collider*> found;
  // A radius of 10 reaches the floor as well as the volume, so zero means that everything went.
  EXPECT_EQ(w.physics().overlap_sphere(Vec3(0, 1, 0), 10, found, LayerMask{~0u}), 0);
  GameObject& again = w.trigger_box("Volume", Vec3(0, 1, 0), Vec3(4, 2, 4));
  auto& log2 = again.add_component<ContactLog>();
  w.mover(Vec3(0));
  w.physics_step();
  // The same name and place are reused on purpose: a contact remembered from the old scene could
  // swallow this enter.
  EXPECT_EQ(log2.enters, 1);
}

TEST(PhysicsLifecycle, SceneFilesNameTheFieldsAndRejectBadShapes) {
  struct Case {
    const char* component;
    const char* problem;  // nullptr: loads
  };
  // Each problem is a fragment of the expected message. Index 5 fails because three vertices allow
  // only 0 to 2, and the radius of 0.6 fails because half of the height 1 is 0.5.
  const Case cases[] = {
      {R"({"type": "BoxCollider", "size": [1, 2, 3], "center": [0, 1, 0], "isTrigger": true})",
       nullptr},
      {R"({"type": "BoxCollider", "size": [1, 0, 3]})", "size must be positive"},
      {R"({"type": "SphereCollider", "radius": -1})", "radius must be positive"},
      {R"({"type": "CapsuleCollider", "radius": 0.3, "height": 0})", "height must be positive"},
      {R"({"type": "CapsuleCollider", "radius": 0.3, "height": 2, "direction": 3})",
       "direction must be"},
      {R"({"type": "MeshCollider", "primitive": "plane"})", nullptr},
      {R"({"type": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 1, 5]})",
       "index 5 is out of range"},
      {R"({"type": "CharacterController", "radius": 0.4, "height": 1.8, "skinWidth": 0.05,
           "stepOffset": 0.3, "slopeLimit": 50, "center": [0, 0.9, 0]})",
       nullptr},
      {R"({"type": "CharacterController", "radius": 0.6, "height": 1})",
       "radius must not exceed half the height"},
      {R"({"type": "Rigidbody", "mass": 2, "useGravity": false, "isKinematic": true})", nullptr},
      {R"({"type": "Rigidbody", "mass": 0})", "mass must be positive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    // A new world for each case keeps a Crate loaded by one from being found by the next.
    PhysicsWorld w;
    nlohmann::json scene = nlohmann::json::parse(
        std::string(R"({"objects": [{"name": "Crate", "components": [)") + c.component + "]}]}");
    if (!c.problem) {
      EXPECT_NO_THROW(load_scene_json(w.world, scene, "yard.json"));
      EXPECT_NE(w.world.find("Crate"), nullptr);
      continue;
    }
    try {
      load_scene_json(w.world, scene, "yard.json");
      // Reached only when nothing was thrown. An exception other than LoadError is not caught here
      // and ends the whole test as failed, leaving the later cases unrun.
      ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
      std::string what = e.what();
      // The message has to name the file, the object and the problem, so that a broken scene can
      // be traced to its source.
      EXPECT_NE(what.find("yard.json"), std::string::npos) << what;
      EXPECT_NE(what.find("Crate"), std::string::npos) << what;
      EXPECT_NE(what.find(c.problem), std::string::npos) << what;
    }
    // A rejected component must not leave its half-built object in the world.
    EXPECT_EQ(w.world.find("Crate"), nullptr);
  }
}

TEST(PhysicsLifecycle, ADisabledColliderInASceneFileStaysOutOfTheWorld) {
  PhysicsWorld w;
  load_scene_json(w.world, nlohmann::json::parse(R"({"objects": [
      {"name": "Off", "position": [0, 0, 3],
       "components": [{"type": "BoxCollider", "enabled": false}]},
      {"name": "On", "position": [0, 0, 6], "components": [{"type": "BoxCollider"}]}]})"),
                  "yard.json");
  RaycastHit hit;
  // "Off" stands at z = 3, between the ray's start and "On" at z = 6, and would be hit first if
  // its collider were in the world.
  ASSERT_TRUE(w.physics().raycast(Vec3(0), Vec3(0, 0, 1), hit));
  EXPECT_EQ(hit.object()->name(), "On");
}

}  // namespace
}  // namespace fr

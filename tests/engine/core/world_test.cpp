/*
 * Runs small worlds frame by frame and checks the rules that objects, behaviours and transforms
 * follow. The call-order tests share one list through a global pointer, which their fixture sets
 * before the test body and clears after it; elsewhere the same recorder is attached merely as a
 * component to look for and writes nothing. The transform tests compare change stamps and take the
 * list of moved objects, emptying it first so that only later moves count. The last test has a
 * behaviour ask for another scene from inside its own update.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_world.h"

namespace fr {
namespace {

// Points at the running fixture's list without owning it, and is null in tests that do not use
// that fixture.
std::vector<std::string>* g_calls = nullptr;

// Writes every entry point it gets into the shared call list.
class CallRecorder : public Behaviour {
 public:
  std::string label = "p";
  static void declare(Fields<CallRecorder>& f) { f.field("label", &CallRecorder::label); }
  void awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void late_update() override { note("late"); }
  void fixed_update() override { note("fixed"); }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }
  void note(const char* what) {
    // Recorders also live in plain World tests, where there is no list; without this check they
    // would write through a null pointer.
    if (g_calls) g_calls->push_back(label + "." + what);
  }
};

class Calls : public ::testing::Test {
 protected:
  void SetUp() override { g_calls = &calls; }
  // The worlds are locals of the test bodies and are gone before this runs, so calls made while a
  // world is torn down still find a living list.
  void TearDown() override { g_calls = nullptr; }
  std::vector<std::string> calls;
};

TEST_F(Calls, AFrameCallsEachEntryPointInOrder) {
  test::TestWorld w;
  GameObject& o = w->create_object("o");
  o.add_component<CallRecorder>();
  // Adding the component wakes and enables it on the spot, while start waits for the first frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"p.awake", "p.enable"}));
  calls.clear();
  w.step(1, 0.02f);  // one physics step per 0.02 s frame
  EXPECT_EQ(calls, (std::vector<std::string>{"p.start", "p.fixed", "p.update", "p.late"}));
  calls.clear();
  w->destroy(o);
  EXPECT_EQ(calls, (std::vector<std::string>{"p.disable", "p.destroy"}));
  // The object is dead at once but its memory is freed only in a later step, so the reference may
  // still be asked here and not after stepping on.
  EXPECT_FALSE(o.alive());
}

TEST_F(Calls, PhysicsStepsFollowTheAccumulatedFrameTime) {
  test::TestWorld w;
  w->create_object("o").add_component<CallRecorder>();
  w.step(6);  // 0.1 s at 60 frames per second: five 0.02 s steps
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.fixed"), 5);
  calls.clear();
  // At scale 0 no game time builds up towards a physics step, yet update still comes once a frame.
  w->time().time_scale = 0;
  w.step(6);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.fixed"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "p.update"), 6);
}

TEST_F(Calls, InactiveObjectsWakeWhenFirstActivated) {
  test::TestWorld w;
  GameObject& parent = w->create_object("parent");
  parent.set_active(false);
  GameObject& child = w->create_object("child", &parent.transform());
  child.add_component<CallRecorder>();
  w.step();
  EXPECT_TRUE(calls.empty());
  parent.set_active(true);
  // Activating the parent wakes the child inside set_active, before any frame runs; awake was held
  // back until now because the child was added under an inactive parent.
  EXPECT_EQ(calls, (std::vector<std::string>{"p.awake", "p.enable"}));
  w.step();
  EXPECT_EQ(calls[2], "p.start");
  calls.clear();
  parent.set_active(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"p.disable"}));
  w.step();
  // The size is still 1 from the disable: a frame calls nothing on a behaviour whose object is
  // inactive through its parent.
  EXPECT_EQ(calls.size(), 1u);
}

TEST(World, HandlesGoNullWhenTheTargetIsDestroyed) {
  test::TestWorld w;
  GameObject& o = w->create_object("o");
  GameObject& child = w->create_object("child", &o.transform());
  Ref<GameObject> ref(&o), child_ref(&child);
  Ref<CallRecorder> probe(&child.add_component<CallRecorder>());
  ASSERT_TRUE(ref && child_ref && probe);
  w->destroy(o);
  // Destroying the parent takes the child and its component along, and the handles read null
  // straight away, before the memory goes.
  EXPECT_FALSE(ref);
  EXPECT_FALSE(child_ref);
  EXPECT_FALSE(probe);
  w.step();  // memory is freed here; the handles stay null
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(w->find("child"), nullptr);
  // A new object in the freed slot is not reached through the old handle.
  GameObject& again = w->create_object("again");
  EXPECT_TRUE(Ref<GameObject>(&again));
  EXPECT_FALSE(ref);
}

TEST(World, TimedDestructionHappensAtTheEndOfTheDueFrame) {
  test::TestWorld w;
  w.step();
  GameObject& o = w->create_object("o");
  Ref<GameObject> ref(&o);
  // Half a second is 30 frames at 60 per second: the object outlives 29 of them and is gone once
  // the 30th has ended.
  w->destroy(o, 0.5f);
  w.step(29);
  EXPECT_TRUE(ref);
  w.step();
  EXPECT_FALSE(ref);
}

TEST(World, FindsByNameTagPathAndComponentAmongActiveObjects) {
  test::TestWorld w;
  GameObject& a = w->create_object("A");
  a.set_tag("Player");
  GameObject& b = w->create_object("B", &a.transform());
  b.add_component<CallRecorder>();
  GameObject& hidden = w->create_object("Hidden");
  hidden.set_active(false);
  EXPECT_EQ(w->find("B"), &b);
  EXPECT_EQ(w->find("Hidden"), nullptr);
  EXPECT_EQ(w->find_path("A/B"), &b);
  EXPECT_EQ(w->find_path("/A/B"), &b);
  // A path reaches an inactive object, where the search by bare name above passes over it.
  EXPECT_EQ(w->find_path("Hidden"), &hidden);
  EXPECT_EQ(w->find_with_tag("Player"), &a);
  EXPECT_EQ(w->find_component<CallRecorder>(), b.get_component<CallRecorder>());
  EXPECT_EQ(a.get_component_in_children<CallRecorder>(), b.get_component<CallRecorder>());
  // The search upwards begins at the object itself, so B finds its own component although its
  // parent has none.
  EXPECT_EQ(b.get_component_in_parent<CallRecorder>(), b.get_component<CallRecorder>());
  EXPECT_EQ(b.path(), "A/B");
}

TEST(Transform, ReparentingKeepsTheWorldPlacement) {
  test::TestWorld w;
  GameObject& parent = w->create_object("parent");
  parent.transform().set_pose(Vec3(1, 2, 3), euler(0, 90, 0));
  parent.transform().set_local_scale(Vec3(2, 2, 2));
  GameObject& o = w->create_object("o");
  o.transform().set_position(Vec3(1, 2, 5));
  o.transform().set_parent(&parent.transform());
  EXPECT_NEAR(distance(o.transform().position(), Vec3(1, 2, 5)), 0, 1e-5f);
  // (0, 0, 2) in the world is 2 ahead of the parent, who looks along +X: to its left, halved.
  EXPECT_NEAR(distance(o.transform().local_position(), Vec3(-1, 0, 0)), 0, 1e-5f);
  // The parent's scale of 2 is divided out, so the object keeps its world size: 2 x 0.5 = 1.
  // Leaving the parent below turns the local scale back into 1.
  EXPECT_NEAR(o.transform().local_scale().x, 0.5f, 1e-5f);
  parent.transform().set_position(Vec3(1, 3, 3));
  EXPECT_NEAR(distance(o.transform().position(), Vec3(1, 3, 5)), 0, 1e-5f);
  o.transform().set_parent(nullptr);
  EXPECT_NEAR(distance(o.transform().position(), Vec3(1, 3, 5)), 0, 1e-5f);
  EXPECT_NEAR(o.transform().local_scale().x, 1, 1e-5f);
}

TEST(Transform, MovesOfTrackedObjectsAreReported) {
  test::TestWorld w;
  GameObject& parent = w->create_object("parent");
  GameObject& child = w->create_object("child", &parent.transform());
  child.track_moves();
  std::vector<Ref<GameObject>> moved;
  // Takes away whatever was reported during setup, so the next call shows only the moves made
  // below.
  w->take_moved(moved);
  uint64_t stamp = child.transform().change_stamp();
  parent.transform().set_position(Vec3(0, 1, 0));
  parent.transform().set_position(Vec3(0, 2, 0));
  EXPECT_GT(child.transform().change_stamp(), stamp);
  w->take_moved(moved);
  // Two moves of the parent give one entry for the child, and the parent has none since it is not
  // tracked.
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].get(), &child);
  w->take_moved(moved);
  // Taking consumes the reports and replaces what the vector held; were entries appended, the
  // earlier one would still be here.
  EXPECT_TRUE(moved.empty());
}

// A skeleton's stamps: a move of a joint stamps every transform it carries, however deep, and
// none beside or above it; a followed object two levels below an unfollowed one hears of it.
TEST(Transform, AMoveStampsTheWholeSubtreeBelowItAndNothingElse) {
  test::TestWorld w;
  GameObject& hips = w->create_object("hips");
  GameObject& spine = w->create_object("spine", &hips.transform());
  GameObject& head = w->create_object("head", &spine.transform());
  GameObject& leg = w->create_object("leg", &hips.transform());
  GameObject& hand =
      w->create_object("hand", &w->create_object("arm", &spine.transform()).transform());
  hand.track_moves();
  std::vector<Ref<GameObject>> moved;
  w->take_moved(moved);
  struct Placement {
    uint64_t stamp;
    Vec3 position;
  };
  auto seen = [](GameObject& o) {
    return Placement{o.transform().change_stamp(), o.transform().position()};
  };
  auto moves = [&](GameObject& o, const Placement& before) {
    return o.transform().change_stamp() != before.stamp;
  };
  for (GameObject* mover : {&hips, &spine}) {
    SCOPED_TRACE(mover->name());
    // Read anew in each round, because moving the hips in the first round has already changed all
    // five stamps.
    const Placement h = seen(hips), s = seen(spine), d = seen(head), l = seen(leg), n = seen(hand);
    mover->transform().set_local_position(mover->transform().local_position() + Vec3(0, 1, 0));
    EXPECT_EQ(moves(hips, h), mover == &hips);
    EXPECT_TRUE(moves(spine, s));
    EXPECT_TRUE(moves(head, d));
    // The leg hangs from the hips beside the spine, so it tells the two rounds apart: it rises by
    // 1 with the hips and stays put when only the spine moves.
    EXPECT_EQ(moves(leg, l), mover == &hips);
    EXPECT_TRUE(moves(hand, n));
    EXPECT_EQ(head.transform().position(), d.position + Vec3(0, 1, 0));
    EXPECT_EQ(leg.transform().position(), l.position + Vec3(0, mover == &hips ? 1 : 0, 0));
    w->take_moved(moved);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].get(), &hand);
  }
}

// Every setter, changing one number of the root's placement: the subtree below moves with it.
// Setting what the root already holds moves nothing, yet whoever follows the root or anything
// below it (physics) hears of the set exactly as of a move.
TEST(Transform, SetsMoveTheSubtreeAndSetsToTheSameValueAreStillReported) {
  struct Set {
    const char* label;
    void (*apply)(Transform&);
  };
  const Set sets[] = {
      {"position z", [](Transform& t) { t.set_position(t.position() + Vec3(0, 0, 1)); }},
      {"local position x", [](Transform& t) { t.set_local_position(Vec3(1, 0, 0)); }},
      {"rotation", [](Transform& t) { t.set_rotation(euler(0, 0, 30)); }},
      {"local rotation", [](Transform& t) { t.set_local_rotation(euler(0, 40, 0)); }},
      {"local scale z", [](Transform& t) { t.set_local_scale(Vec3(1, 1, 2)); }},
      {"pose", [](Transform& t) { t.set_pose(Vec3(0, 3, 0), euler(10, 0, 0)); }},
      {"local pose", [](Transform& t) { t.set_local_pose(Vec3(0, 0, -2), Quat(1, 0, 0, 0)); }},
  };
  for (const Set& set : sets) {
    SCOPED_TRACE(set.label);
    test::TestWorld w;
    GameObject& root = w->create_object("root");
    GameObject& mid = w->create_object("mid", &root.transform());
    // With the offset below, the leaf stands at (0, 1, 1), and both parts are needed. A turn about
    // z shifts only the y part, while a turn about y or a scale along z shifts only the z part;
    // with a single offset, some sets in the table would leave the leaf in place.
    mid.transform().set_local_position(Vec3(0, 0, 1));
    GameObject& leaf = w->create_object("leaf", &mid.transform());
    leaf.transform().set_local_position(Vec3(0, 1, 0));
    const Vec3 before = leaf.transform().position();
    set.apply(root.transform());
    EXPECT_NE(leaf.transform().position(), before);
  }

  test::TestWorld w;
  GameObject& root = w->create_object("root");
  GameObject& other = w->create_object("other");
  GameObject& leaf = w->create_object("leaf", &root.transform());
  GameObject& loose = w->create_object("loose");
  root.track_moves();
  leaf.track_moves();
  loose.track_moves();
  other.transform().set_position(Vec3(1, 2, 3));
  std::vector<Ref<GameObject>> moved;
  w->take_moved(moved);
  // Each call drains the list, so it covers just what happened since the one before. The
  // comparison includes the order, which puts the root ahead of its leaf.
  auto reported = [&](std::vector<const GameObject*> expected) {
    w->take_moved(moved);
    std::vector<const GameObject*> got;
    for (const Ref<GameObject>& m : moved)
      got.push_back(m.get());
    EXPECT_EQ(got, expected);
  };
  const uint64_t root_stamp = root.transform().change_stamp();
  const uint64_t other_stamp = other.transform().change_stamp();
  root.transform().set_position(root.transform().position());
  other.transform().set_pose(other.transform().position(), other.transform().rotation());
  EXPECT_GT(root.transform().change_stamp(), root_stamp);
  EXPECT_GT(other.transform().change_stamp(), other_stamp);
  // The other object was set too and its stamp grew, but it is not tracked, so it is missing here;
  // loose is not yet below it.
  reported({&root, &leaf});
  // A followed object taken under a new parent: that parent's sets reach it too.
  loose.transform().set_parent(&other.transform());
  // The change of parent is itself reported, and taking it here keeps it apart from the scale set
  // that follows.
  reported({&loose});
  other.transform().set_local_scale(other.transform().local_scale());
  reported({&loose});
}

}  // namespace
}  // namespace fr

namespace fr {
namespace {

// Asks for another scene from its every-frame call.
class SceneSwitch : public Behaviour {
 public:
  void update() override {
    // The count is 2 during the test's second step, so the first one leaves the old scene alone.
    // This only places the request: the behaviour belongs to the scene being replaced and must
    // last until its update has returned.
    if (world().time().frame_count == 2) world().load_scene("second");
  }
};

TEST(World, ASceneChangeReplacesTheSceneAtTheEndOfTheFrame) {
  test::TestWorld w;
  w->asset_root = std::string(FREERUN_SOURCE_DIR) + "/tests/data";
  GameObject& old = w->create_object("Old");
  old.add_component<SceneSwitch>();
  Ref<GameObject> ref(&old);
  w.step();
  EXPECT_TRUE(ref);
  w.step();  // asks in its update; the old scene goes at the end of this frame
  EXPECT_FALSE(ref);
  EXPECT_NE(w->find("Arrival"), nullptr);
  EXPECT_EQ(w->scene_name(), "second");
  // A single root shows that the old scene's object did not stay behind next to the new one.
  EXPECT_EQ(w->roots().size(), 1u);
}

}  // namespace
}  // namespace fr

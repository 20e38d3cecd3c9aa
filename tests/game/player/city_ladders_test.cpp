// The city's ladders and bounds as a player meets them: the real game, headless, with scripted
// input; and the rule that no trigger volume of the city is seen by a query.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/player/out_of_range.h"
#include "platform/physics.h"
#include "tests/game/city_run.h"
#include "tests/game/player/player_test_support.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using nlohmann::json;
using test::Name;
using test::Position;

// Each entry is also the key under which its value is looked up in a recorded frame, so the
// spelling here and in the lookups must match exactly. Layer 1 of the animator is the action
// layer.
const std::vector<std::string> kWatches = {
    "Player:transform.position", "Player:animator.1.current", "Player:animator.1.current_tag",
    "Player:GroundDitector.isGrounded", "Player:PlayerController.isLadder"};

// One scripted input event, with t in seconds. The tests rely on the value holding until the next
// event: a single Stick(0, 1) drives a whole climb.
json Stick(float t, float value) {
  return {{"t", t}, {"axis", "Vertical"}, {"value", value}};
}

// The states the action layer went through, each once per visit, with how long it stayed.
struct Visit {
  std::string state, tag;
  int frames;
};
// Folds the per-frame samples into runs of equal state. Null, Null, Ladder_Start gives Null with 2
// frames and Ladder_Start with 1; a later return to Null opens a new visit. The tag is the one
// seen on the visit's first frame.
std::vector<Visit> Visits(const std::vector<json>& frames) {
  std::vector<Visit> visits;
  for (const json& f : frames) {
    const std::string s = Name(f["Player:animator.1.current"]);
    if (visits.empty() || visits.back().state != s) {
      // Starts at 0 because the increment below also counts the frame that opened the visit.
      visits.push_back({s, Name(f["Player:animator.1.current_tag"]), 0});
    }
    ++visits.back().frames;
  }
  return visits;
}

// The index of the first visit of state at or after from, or -1.
int Find(const std::vector<Visit>& visits, const std::string& state, int from = 0) {
  // Clamping from lets the -1 of a failed search be passed straight in. The search then begins at
  // the first visit, so a result alone does not prove that the earlier state was found.
  for (int i = std::max(from, 0); i < static_cast<int>(visits.size()); ++i) {
    if (visits[static_cast<size_t>(i)].state == state) return i;
  }
  return -1;
}

struct LadderRun {
  const char* ladder;
  fr::Vec3 start;  // before the ladder's foot, facing it
  // wallZ is the z of the wall the ladder stands against and roof the height of its top, both in
  // world metres; the player comes from smaller z.
  float wallZ, roof;
  int frames;
};

TEST(CityLadders, ClimbingALadderToTheTopEndsStandingOnTheRoof) {
  const LadderRun runs[] = {
      {"the garage's", {28, 0, -1.6f}, 0, 4, 420},
      {"the shop's", {15, 0, 33.3f}, 35, 5, 520},
  };
  for (const LadderRun& r : runs) {
    SCOPED_TRACE(r.ladder);
    const std::vector<json> frames = test::PlayCity({r.start, {Stick(0, 1)}, r.frames, kWatches});
    ASSERT_FALSE(frames.empty());
    const std::vector<Visit> visits = Visits(frames);
    const int start = Find(visits, "Ladder_Start");
    // Each search starts at the previous hit, so the three states must turn up in the order mount,
    // climb, top.
    const int climb = Find(visits, "Ladder_Climb", start);
    const int end = Find(visits, "Ladder_End", climb);
    ASSERT_GE(start, 0) << "never mounted";
    ASSERT_GT(climb, start);
    ASSERT_GT(end, climb) << "never reached the top";
    EXPECT_EQ(visits[static_cast<size_t>(climb)].tag, "Ladder");
    // Frames times the fixed step gives the seconds spent climbing. For a roof at 4 that must
    // exceed 2.7 / 0.7, about 3.9 s, and for one at 5 about 5.3 s, so a jump straight to the top
    // would fail.
    EXPECT_GT(visits[static_cast<size_t>(climb)].frames * fr::test::kDt, (r.roof - 1.3f) / 0.7f)
        << "climbed the rungs";
    // Ladder_Exit is the dismount at the foot, which a climb to the top must not pass through.
    EXPECT_EQ(Find(visits, "Ladder_Exit"), -1);

    for (size_t i = 0; i < frames.size(); ++i) {
      const fr::Vec3 p = Position(frames[i]["Player:transform.position"]);
      // The wall limit applies until the feet are within 5 cm of roof height; above that the
      // player has to cross wallZ to get onto the roof.
      if (p.y < r.roof - 0.05f) {
        ASSERT_LT(p.z, r.wallZ - 0.05f) << "frame " << i << ": the feet went into the wall";
      }
    }
    const json& last = frames.back();
    const fr::Vec3 p = Position(last["Player:transform.position"]);
    EXPECT_NEAR(p.y, r.roof, 0.03f) << "standing on the roof";
    EXPECT_GT(p.z, r.wallZ + 0.3f) << "clear of its edge";
    EXPECT_TRUE(last["Player:GroundDitector.isGrounded"].get<bool>());
    EXPECT_FALSE(last["Player:PlayerController.isLadder"].get<bool>());
    EXPECT_EQ(Name(last["Player:animator.1.current"]), "Null");
  }
}

TEST(CityLadders, ClimbingPartWayAndBackDownEndsStandingAtTheFoot) {
  // Pushes up for 3 s, down for the next 3 s, then lets go. This is the same ladder as the garage
  // run, whose roof is at 4, so a highest point between 1 and 3 shows a real climb that turned
  // back short of the top.
  const std::vector<json> frames =
      test::PlayCity({{28, 0, -1.6f}, {Stick(0, 1), Stick(3, -1), Stick(6, 0)}, 420, kWatches});
  ASSERT_FALSE(frames.empty());
  const std::vector<Visit> visits = Visits(frames);
  const int climb = Find(visits, "Ladder_Climb", Find(visits, "Ladder_Start"));
  const int exit = Find(visits, "Ladder_Exit", climb);
  ASSERT_GT(climb, 0);
  ASSERT_GT(exit, climb) << "never dismounted at the foot";
  EXPECT_EQ(Find(visits, "Ladder_End"), -1);
  float highest = 0;
  for (const json& f : frames)
    highest = std::max(highest, Position(f["Player:transform.position"]).y);
  EXPECT_GT(highest, 1) << "went part way up";
  EXPECT_LT(highest, 3) << "but not to the top";

  const json& last = frames.back();
  const fr::Vec3 p = Position(last["Player:transform.position"]);
  EXPECT_NEAR(p.y, 0, 0.02f) << "standing in the street";
  EXPECT_LT(p.z, -0.3f) << "in front of the wall";
  EXPECT_TRUE(last["Player:GroundDitector.isGrounded"].get<bool>());
  EXPECT_EQ(Name(last["Player:animator.1.current"]), "Null");
}

// Walks north from z = 57 for 2.5 s and then releases the stick, so the fall and the return happen
// without input. The 300 frames must cover the warning, the fall, the return and the landing.
TEST(CityBounds, WalkingOffTheLevelsEdgeFallsIntoTheCatchAndComesBackAtItsPoint) {
  std::vector<std::string> watches = kWatches;
  watches.push_back("LevelBounds/Edge_North:OutOfRange.fade");
  watches.push_back("LevelBounds/RespawnPoint:transform.position");
  const std::vector<json> frames =
      test::PlayCity({{0, 0, 57}, {Stick(0, 1), Stick(2.5f, 0)}, 300, watches});
  ASSERT_FALSE(frames.empty());
  // Read from the first frame only, as the respawn point is taken to stay where it is.
  const fr::Vec3 point = Position(frames[0]["LevelBounds/RespawnPoint:transform.position"]);
  // lowest starts far above any real height so that the first frame replaces it; farthest can
  // start at 0 because the walk begins at z = 57.
  float fade = 0, lowest = 1e9f, farthest = 0;
  int back = -1;
  for (size_t i = 0; i < frames.size(); ++i) {
    const fr::Vec3 p = Position(frames[i]["Player:transform.position"]);
    fade = std::max(fade, frames[i]["LevelBounds/Edge_North:OutOfRange.fade"].get<float>());
    lowest = std::min(lowest, p.y);
    farthest = std::max(farthest, p.z);
    // Records the first frame near the point after the player has been below -1. Without the
    // height condition, merely passing the point before the fall would count as a return.
    if (back < 0 && lowest < -1 && fr::distance(p, point) < 0.5f) back = static_cast<int>(i);
  }
  EXPECT_GT(fade, 0.3f) << "the edge's warning showed";
  EXPECT_LT(lowest, -1) << "fell off the edge";
  EXPECT_LT(farthest, 62.2f) << "held inside the level's rectangle";
  ASSERT_GE(back, 0) << "never put back";
  const json& last = frames.back();
  const fr::Vec3 p = Position(last["Player:transform.position"]);
  EXPECT_LT(fr::distance(p, point), 0.5f) << "standing at the point";
  EXPECT_TRUE(last["Player:GroundDitector.isGrounded"].get<bool>());
}

// Gathers the layer masks that queries may use and all trigger colliders in the shipped city, then
// checks every pair. A trigger on a queried layer could be hit by a ray as if it were solid.
TEST(CityContent, NoTriggerVolumeSitsOnALayerAQueryUses) {
  fr::test::TestWorld w;
  test::register_types();
  w.load(test::ShippedCity().dump(), "city.json");

  std::vector<fr::LayerMask> masks{w->physics().default_raycast_mask()};
  std::vector<fr::Collider*> triggers;
  // An explicit stack walks the hierarchy from the roots, so triggers on nested children are found
  // too.
  std::vector<fr::GameObject*> todo(w->roots().begin(), w->roots().end());
  while (!todo.empty()) {
    fr::GameObject* o = todo.back();
    todo.pop_back();
    for (fr::Transform* child : o->transform().children())
      todo.push_back(&child->object());
    for (const auto& c : o->components()) {
      if (auto* collider = dynamic_cast<fr::Collider*>(c.get());
          collider && collider->is_trigger()) {
        triggers.push_back(collider);
      }
      // The game's behaviours make the queries; a camera's mask only chooses what it draws.
      if (!c->type().behaviour) continue;
      for (const fr::FieldInfo& f : c->type().fields) {
        if (f.type.kind != fr::FieldKind::layer_mask) continue;
        // self turns the component pointer into the one the field accessor expects, and the kind
        // check above is what makes the cast to LayerMask valid.
        masks.push_back(*static_cast<fr::LayerMask*>(f.access(c->type().self(c.get()))));
      }
    }
  }
  // These lower bounds keep the pair loop below from passing merely because the walk found nothing
  // to compare.
  EXPECT_GE(masks.size(), 6u) << "the ground, parkour and camera masks are there";
  EXPECT_GE(triggers.size(), 11u) << "two ladders' volumes, four edges and the catch";
  for (const fr::Collider* t : triggers) {
    for (const fr::LayerMask& m : masks) {
      EXPECT_FALSE(m.contains(t->object().layer())) << t->object().path();
    }
  }

  const std::vector<OutOfRange*> bounds = w->find_components<OutOfRange>();
  ASSERT_EQ(bounds.size(), 4u);
  // Comparing each rectangle with the first is enough to prove them all equal, but materials must
  // differ pairwise, so that check needs the inner loop over the other edges.
  for (const OutOfRange* b : bounds) {
    EXPECT_EQ(b->xClamp, bounds[0]->xClamp) << b->object().path() << ": the rectangles agree";
    EXPECT_EQ(b->yClamp, bounds[0]->yClamp) << b->object().path();
    EXPECT_NE(b->mat, nullptr);
    for (const OutOfRange* other : bounds) {
      if (other != b) {
        EXPECT_NE(b->mat, other->mat) << "each edge fades its own warning";
      }
    }
  }
}

}  // namespace
}  // namespace game

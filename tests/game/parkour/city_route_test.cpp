// The real game on the city's parkour route, headless, with scripted input: the player jogs at
// each obstacle and presses "Jump" once it stands against it, or sprints the whole route with
// sprint parkour and no button. The route's boxes come from the city scene itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/math.h"
#include "tests/engine/temp_dir.h"

namespace game {
namespace {

using nlohmann::json;

struct Box {
  fr::Vec3 min, max;
  // Strictly inside, with a little room for a figure standing on or against a face.
  bool Holds(fr::Vec3 p) const {
    constexpr float kRoom = 0.02f;
    return p.x > min.x + kRoom && p.x < max.x - kRoom && p.y > min.y + kRoom &&
           p.y < max.y - kRoom && p.z > min.z + kRoom && p.z < max.z - kRoom;
  }
};

fr::Vec3 Vec(const json& v) {
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

json ReadJson(const std::string& path) {
  std::ifstream in(path);
  return json::parse(in);
}

// The route's obstacles by name, from the city scene (unrotated boxes whose scale is their size).
std::map<std::string, Box> RouteBoxes(const json& city) {
  std::map<std::string, Box> boxes;
  for (const json& root : city["objects"]) {
    for (const json& group : root.value("children", json::array())) {
      if (group.value("name", "") != "ParkourRoute") continue;
      for (const json& o : group["children"]) {
        const fr::Vec3 c = Vec(o["position"]), half = Vec(o["scale"]) * 0.5f;
        boxes[o["name"].get<std::string>()] = {c - half, c + half};
      }
    }
  }
  return boxes;
}

struct RouteFrame {
  fr::Vec3 position;
  std::string probe, request, current, next;
  bool pulled = false;  // the parkour pull holds the player
  bool grounded = false, jumping = false;
};

struct Outing {
  fr::Vec3 start;
  int frames;
  std::optional<float> jumpAt;
  bool sprintParkour = false;
  float forward = 1;    // the stick's forward push, held from the start
  float jumpEvery = 0;  // presses Jump this often, seconds (0: never)
  float jumpFrom = 0;   // from this time on (the first press one interval later)

  // When Jump is pressed, seconds.
  std::vector<float> Presses() const {
    std::vector<float> times;
    if (jumpAt) times.push_back(*jumpAt);
    for (int i = 1; jumpEvery > 0 && jumpFrom + i * jumpEvery < frames / 60.0f; ++i)
      times.push_back(jumpFrom + i * jumpEvery);
    return times;
  }
};

class CityRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    city = ReadJson(std::string(FREERUN_SOURCE_DIR) + "/assets/scenes/city.json");
    boxes = RouteBoxes(city);
    ASSERT_EQ(boxes.size(), 6u) << "the city has no complete parkour route";
  }

  // The city with the player placed at the run's start; returns the trace, one entry per frame.
  std::vector<RouteFrame> Play(const Outing& run) {
    json scene = city;
    for (json& o : scene["objects"]) {
      if (o.value("name", "") != "Player") continue;
      o["position"] = {run.start.x, run.start.y, run.start.z};
      if (run.sprintParkour) o["overrides"]["PlayerController.runParkour"] = true;
    }
    std::ofstream(dir.file("scene.json")) << scene.dump();
    json events = json::array({{{"t", 0.0}, {"axis", "Vertical"}, {"value", run.forward}}});
    for (float t : run.Presses())
      events.push_back({{"t", t}, {"press", "Jump"}});
    if (run.sprintParkour) events.push_back({{"t", 0.0}, {"hold", "Run"}});
    std::ofstream(dir.file("input.json")) << json{{"events", events}}.dump();

    const std::string trace = dir.file("trace.jsonl");
    const std::string cmd =
        "cd '" + std::string(FREERUN_SOURCE_DIR) + "' && '" + FREERUN_BINARY +
        "' --headless --skip-intro --seed 1 --frames " + std::to_string(run.frames) + " --scene-file '" +
        dir.file("scene.json") + "' --data-dir '" + dir.file("data") + "' --input '" +
        dir.file("input.json") + "' --trace '" + trace +
        "' --watch Player:transform.position Player:ParkourInfo.state"
        " Player:PlayerController.pStateTemp Player:animator.1.current Player:animator.1.next"
        " Player:PlayerController.pMove Player:GroundDitector.isGrounded"
        " Player:PlayerController.isJumping"
        " > '" +
        dir.file("out.txt") + "' 2>&1";
    std::vector<RouteFrame> frames;
    if (std::system(cmd.c_str()) != 0) {
      ADD_FAILURE() << fr::read_text_file(dir.file("out.txt")).value_or("freerun failed");
      return frames;
    }
    std::ifstream in(trace);
    auto name = [](const json& v) { return v.is_string() ? v.get<std::string>() : std::string(); };
    for (std::string line; std::getline(in, line);) {
      const json v = json::parse(line)["values"];
      frames.push_back({Vec(v["Player:transform.position"]), name(v["Player:ParkourInfo.state"]),
                        name(v["Player:PlayerController.pStateTemp"]),
                        name(v["Player:animator.1.current"]), name(v["Player:animator.1.next"]),
                        v["Player:PlayerController.pMove"].get<bool>(),
                        v["Player:GroundDitector.isGrounded"].get<bool>(),
                        v["Player:PlayerController.isJumping"].get<bool>()});
    }
    EXPECT_EQ(static_cast<int>(frames.size()), run.frames);
    return frames;
  }

  // Feet and head of the figure stay out of every obstacle of the route in every frame.
  void ExpectNeverInside(const std::vector<RouteFrame>& frames) {
    for (size_t i = 0; i < frames.size(); ++i) {
      for (const auto& [name, box] : boxes) {
        for (float up : {0.05f, 0.9f, 1.7f}) {
          EXPECT_FALSE(box.Holds(frames[i].position + fr::Vec3(0, up, 0)))
              << "frame " << i << ": inside " << name << " at height " << up;
        }
      }
    }
  }

  json city;
  std::map<std::string, Box> boxes;
  fr::testing_support::TempDir dir;
};

// The player stands in the route's lane, 2 m before an obstacle's face, and jogs into it.
constexpr float kLane = 2.15f;
constexpr float kJump = 1.6f;  // by then the jog has brought it against the face

bool Played(const std::vector<RouteFrame>& frames, const std::string& prefix) {
  for (const RouteFrame& f : frames) {
    if (f.current.starts_with(prefix) || f.next.starts_with(prefix)) return true;
  }
  return false;
}

// Where the player stands once the action layer is back at rest after the move.
fr::Vec3 AfterMove(const std::vector<RouteFrame>& frames, const std::string& prefix) {
  bool moving = false;
  for (const RouteFrame& f : frames) {
    if (f.current.starts_with(prefix) || f.next.starts_with(prefix)) moving = true;
    if (moving && f.current == "Null" && f.next.empty()) return f.position;
  }
  ADD_FAILURE() << prefix << " never ended";
  return frames.empty() ? fr::vec3::zero : frames.back().position;
}

// The state DoParkour received with the press: the first change of the request after it.
std::string Requested(const std::vector<RouteFrame>& frames) {
  const size_t press = static_cast<size_t>(kJump * 60) - 1;
  for (size_t i = press; i < frames.size(); ++i) {
    if (frames[i].request != frames[press - 1].request) return frames[i].request;
  }
  return frames.empty() ? std::string() : frames.back().request;
}

TEST_F(CityRoute, StepsOntoTheBox) {
  const Box& box = boxes["StepBox"];
  const auto frames = Play({{kLane, 3, box.min.z - 2}, 240, kJump});
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(Requested(frames), "step");
  EXPECT_TRUE(Played(frames, "StepUp_"));
  const fr::Vec3 end = AfterMove(frames, "StepUp_");
  EXPECT_NEAR(end.y, box.max.y, 0.1f) << "on the box";
  EXPECT_GT(end.z, box.min.z);
  ExpectNeverInside(frames);
}

TEST_F(CityRoute, SlidesAcrossTheTable) {
  const Box& box = boxes["SlideTable"];
  const auto frames = Play({{kLane, 3, box.min.z - 2}, 200, kJump});
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(Requested(frames), "slide");
  const fr::Vec3 end = frames.back().position;
  if (Played(frames, "Slide_")) {
    EXPECT_GT(end.z, box.max.z + 0.3f) << "past the table";
  } else {
    // The fifth slide variant plays no animation: the hold alone leaves the player before it.
    EXPECT_LT(end.z, box.min.z);
  }
  EXPECT_NEAR(end.y, 3, 0.1f);
  ExpectNeverInside(frames);
}

TEST_F(CityRoute, ClimbsOverTheWall) {
  const Box& box = boxes["ClimbOverWall"];
  const auto frames = Play({{kLane, 3, box.min.z - 2}, 200, kJump});
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(Requested(frames), "climbOver");
  EXPECT_TRUE(Played(frames, "ClimbOver"));
  const fr::Vec3 end = frames.back().position;
  EXPECT_GT(end.z, box.max.z + 0.3f) << "past the wall";
  EXPECT_NEAR(end.y, 3, 0.1f);
  ExpectNeverInside(frames);
}

TEST_F(CityRoute, ClimbsOntoTheBlock) {
  const Box& box = boxes["ClimbBlock"];
  const auto frames = Play({{kLane, 3, box.min.z - 2}, 240, kJump});
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(Requested(frames), "climb");
  EXPECT_TRUE(Played(frames, "Climb_"));
  const fr::Vec3 end = AfterMove(frames, "Climb_");
  EXPECT_NEAR(end.y, box.max.y, 0.1f) << "on the block";
  EXPECT_GT(end.z, box.min.z + 0.3f);
  ExpectNeverInside(frames);
}

TEST_F(CityRoute, DivesOffTheRoofEdge) {
  const Box& roof = boxes["ClimbBlock"];
  const Box& parapet = boxes["RoofParapet"];
  const auto frames = Play({{kLane, roof.max.y, parapet.min.z - 2}, 300, kJump});
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(Requested(frames), "none");
  EXPECT_TRUE(Played(frames, "SuperFall"));
  const fr::Vec3 end = frames.back().position;
  EXPECT_NEAR(end.y, 0, 0.1f) << "down in the street";
  EXPECT_GT(end.z, roof.max.z + 0.3f);
  ExpectNeverInside(frames);
}

TEST_F(CityRoute, VaultVerdictLeavesThePlayerAtTheBarrier) {
  const Box& box = boxes["VaultBarrier"];
  const auto frames = Play({{kLane, 0, box.min.z - 2}, 200, kJump});
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(Requested(frames), "vault");
  // No vault move exists: the player stays in front of the barrier.
  for (const char* move : {"Climb", "StepUp_", "Slide_"})
    EXPECT_FALSE(Played(frames, move));
  const fr::Vec3 end = frames.back().position;
  EXPECT_LT(end.z, box.min.z);
  EXPECT_GT(end.z, box.min.z - 0.5f);
  ExpectNeverInside(frames);
}

TEST_F(CityRoute, SprintParkourRunsTheRouteWithoutAButton) {
  const auto frames = Play({{kLane, 3, boxes["StepBox"].min.z - 2}, 480, std::nullopt, true});
  ASSERT_FALSE(frames.empty());
  std::vector<std::string> moves;
  for (const RouteFrame& f : frames) {
    if (f.request != "none" && !f.request.empty() && (moves.empty() || moves.back() != f.request)) {
      moves.push_back(f.request);
    }
  }
  EXPECT_EQ(moves, (std::vector<std::string>{"step", "slide", "climbOver", "climb"}));
  // At the climb block, asked every frame, one climb starts: one variant, one pull of 0.5 s.
  std::vector<std::string> climbs;
  std::vector<int> pulls;
  bool atBlock = false;
  for (const RouteFrame& f : frames) {
    atBlock = atBlock || f.request == "climb";
    if (!atBlock) continue;
    for (const std::string* s : {&f.current, &f.next}) {
      if (s->starts_with("Climb_") && (climbs.empty() || climbs.back() != *s)) climbs.push_back(*s);
    }
    if (f.pulled && (pulls.empty() || !(&f - 1)->pulled)) pulls.push_back(0);
    if (f.pulled) ++pulls.back();
  }
  EXPECT_EQ(climbs.size(), 1u);
  ASSERT_EQ(pulls.size(), 1u);
  EXPECT_NEAR(pulls[0], 30, 1);
  // Sprint parkour never makes a plain jump: the parapet holds the player on the roof.
  const Box& roof = boxes["ClimbBlock"];
  const fr::Vec3 end = frames.back().position;
  EXPECT_NEAR(end.y, roof.max.y, 0.1f);
  EXPECT_GT(end.z, roof.min.z + 0.3f);
  EXPECT_LT(end.z, boxes["RoofParapet"].min.z);
  ExpectNeverInside(frames);
}

// Jump pressed every quarter second while jogging the whole route: after every landing (flat,
// on the step box, after each parkour move, against the roof's parapet) the jump ends, so a later
// press still works and the dive off the roof comes.
TEST_F(CityRoute, JumpKeepsWorkingAfterEveryLanding) {
  Outing run{{kLane, 3, boxes["StepBox"].min.z - 2}, 420, std::nullopt};
  run.jumpEvery = 0.25f;
  const auto frames = Play(run);
  ASSERT_FALSE(frames.empty());
  int stuck = 0, longest = 0;
  for (const RouteFrame& f : frames) {
    stuck = f.jumping && f.grounded ? stuck + 1 : 0;
    longest = std::max(longest, stuck);
  }
  EXPECT_LT(longest, 30) << "a jump that never ended on the ground";
  for (const char* move : {"ClimbOver", "Climb_", "SuperFall"})
    EXPECT_TRUE(Played(frames, move)) << move;
  ExpectNeverInside(frames);
}

// What the player did last on the action layer before a press: the parkour move, or the kind of
// landing (on the roof, against its parapet, or elsewhere), or "" when nothing yet.
std::string LastDone(const std::vector<RouteFrame>& frames, size_t before, float roof) {
  for (size_t i = before; i-- > 0;) {
    const std::string& s = frames[i].current;
    for (const char* move : {"StepUp_", "Slide_", "ClimbOver", "Climb_"}) {
      if (s.starts_with(move)) return move;
    }
    if (s.ends_with("_Land")) {
      return frames[i].position.y > roof - 0.1f ? "landing on the roof" : "landing";
    }
  }
  return "";
}

bool Rests(const std::string& state) {
  return state == "Null" || state.ends_with("_Land");
}

// Jogging with Jump pressed every quarter second: along the whole route (plain jumps onto and
// over the low obstacles, the climb-over, the climb, plain jumps on the block's roof that land
// against its parapet, the dive), after a step-up, a slide and a climb, on open ground, and from
// the step box's edge. Every press that finds the player on the ground (grounded, the action layer
// at rest or landing, no pull) starts a jump, a dive or a parkour move within a few frames, after
// every kind of landing (but in front of the vault barrier, where no move exists).
TEST_F(CityRoute, EveryPressOnTheGroundStartsAJumpAfterEveryKindOfLanding) {
  const Box& step = boxes["StepBox"];
  const float roof = boxes["ClimbBlock"].max.y;
  std::vector<Outing> runs = {
      {{kLane, 3, step.min.z - 2}, 420, std::nullopt},
      {{kLane, 3, step.min.z - 2}, 300, kJump},
      {{kLane, 3, boxes["SlideTable"].min.z - 2}, 300, kJump},
      {{kLane, 3, boxes["ClimbBlock"].min.z - 2}, 330, kJump},
      {{-2, 3, -8}, 240, std::nullopt},
      {{step.min.x - 0.05f, step.max.y + 0.3f, step.min.z + 0.5f}, 150, std::nullopt}};
  for (Outing& run : runs)
    run.jumpEvery = 0.25f;
  runs[1].jumpFrom = runs[2].jumpFrom = runs[3].jumpFrom = 2.75f;  // once the move is over
  std::map<std::string, int> worked;
  for (const Outing& run : runs) {
    const auto frames = Play(run);
    ASSERT_FALSE(frames.empty());
    const bool onEdge = &run == &runs.back();
    for (float t : run.Presses()) {
      const size_t press = static_cast<size_t>(std::lround(t * 60)) - 1;  // the frame it lands in
      if (press < 2 || press + 6 >= frames.size()) continue;
      bool ready = true;
      for (size_t k = press - 2; k < press; ++k) {
        ready = ready && frames[k].grounded && !frames[k].pulled && Rests(frames[k].current) &&
                (frames[k].next.empty() || Rests(frames[k].next));
      }
      if (!ready || frames[press + 5].request == "vault") continue;
      bool started = false;
      for (size_t k = press - 1; k < press + 6; ++k) {
        for (const std::string* s : {&frames[k].current, &frames[k].next}) {
          started = started || *s == "Jog_Jump" || *s == "Run_Jump" ||
                    s->starts_with("SuperFall") || s->starts_with("Climb") ||
                    s->starts_with("StepUp_") || s->starts_with("Slide_");
        }
        started = started || frames[k].pulled;  // a move that plays no animation still holds
      }
      std::string after = LastDone(frames, press, roof);
      if (onEdge && after.empty()) after = "standing on the edge";
      EXPECT_TRUE(started) << "press at frame " << press << " after " << after << " ignored";
      if (started) ++worked[after];
    }
  }
  for (const char* kind : {"StepUp_", "Slide_", "ClimbOver", "Climb_", "landing on the roof",
                           "landing", "standing on the edge"}) {
    EXPECT_GT(worked[kind], 0) << "no press after " << kind;
  }
}

// The player dropped beside the step box's west side at offsets around where its edge stops
// holding it: a second later it stands on the edge (grounded, on top) or has slid off it onto the
// terrace, never held in between.
TEST_F(CityRoute, DroppedBesideTheStepBoxItStandsOnTheEdgeOrSlidesOff) {
  const Box& box = boxes["StepBox"];
  for (float offset : {0.18f, 0.22f, 0.27f}) {
    SCOPED_TRACE(offset);
    Outing run{{box.min.x - offset, box.max.y + 0.5f, box.min.z + 1.5f}, 60, std::nullopt};
    run.forward = 0;
    const auto frames = Play(run);
    ASSERT_FALSE(frames.empty());
    const RouteFrame& end = frames.back();
    EXPECT_TRUE(end.grounded);
    const bool onTop = end.position.y > box.max.y - 0.12f;
    EXPECT_TRUE(onTop || std::abs(end.position.y - 3) < 0.02f) << "hangs at " << end.position.y;
  }
}

// Jogging down the ramp from the terrace and back up: grounded on every frame over the ramp,
// close to its surface, at the flat's pace.
TEST_F(CityRoute, JogsDownAndUpTheRampOnItsSurface) {
  const float slope = 15 * fr::kDeg2Rad;
  // The ramp's top face: leaves the terrace's south face (z = -10) at y = 3, down towards -z.
  auto surface = [&](float z) { return 3 + (z + 10) * std::tan(slope); };
  for (float forward : {-1.0f, 1.0f}) {
    SCOPED_TRACE(forward);
    Outing run{{0, forward < 0 ? 3.0f : 0.0f, forward < 0 ? -8.0f : -24.0f}, 200, std::nullopt};
    run.forward = forward;
    const auto frames = Play(run);
    ASSERT_FALSE(frames.empty());
    int onRamp = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
      const fr::Vec3 p = frames[i].position;
      if (p.z > -10.5f || p.z < -20.5f) continue;
      ++onRamp;
      EXPECT_TRUE(frames[i].grounded) << "frame " << i;
      EXPECT_NEAR(p.y, surface(p.z), 0.03f) << "frame " << i;
      const fr::Vec3 step = p - frames[i - 1].position;
      EXPECT_NEAR(std::hypot(step.x, step.z) * 60, 3, 0.15f) << "frame " << i;
    }
    EXPECT_GT(onRamp, 90);
  }
}

}  // namespace
}  // namespace game

// The tour's tools: the autopilot steers by where the runner really is and names the leg it could
// not fly; the checker counts checkpoints only in their order, names the one missed, and stops a
// tour whose runner sinks into a collider or hangs in the air.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/pilot.h"
#include "app/tour_check.h"
#include "platform/files.h"
#include "platform/physics.h"
#include "tests/engine/temp_dir.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

using Json = nlohmann::json;

// A floor, a wall at x 4..5, a camera looking along +z and a runner with a mover at the origin.
constexpr const char* kYard = R"({"objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "scale": [40, 1, 40],
   "components": [{"type": "BoxCollider"}]},
  {"name": "Wall", "position": [4.5, 1, 0], "scale": [1, 2, 4],
   "components": [{"type": "BoxCollider"}]},
  {"name": "Cam", "tag": "MainCamera", "position": [0, 2, -4]},
  {"name": "Player", "components": [
    {"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8}]}
]})";

// An input that must be refused, and what the error must say.
struct Rejected {
  Json input;
  const char* says;
};

void ExpectEveryRejected(const std::vector<Rejected>& cases,
                         const std::function<void(const Json&)>& make) {
  for (const Rejected& c : cases) {
    try {
      make(c.input);
      ADD_FAILURE() << "accepted " << c.input.dump();
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

struct Yard : ::testing::Test {
  test::TestWorld w;
  void SetUp() override { w.load(kYard); }
  Transform& runner() { return w->find("Player")->transform(); }
};

Json Checkpoints(Json list, Json end = {0, 0, 0}) {
  return {{"end", end}, {"checkpoints", list}};
}

Json Box(const char* name, float x0, float x1) {
  return {{"name", name},
          {"box", {{x0, -1, -1}, {x1, 3, 1}}},
          {"watch", "Player:transform.active"},
          {"is", true}};
}

// The report's line that starts so, or "".
std::string LineOf(const std::string& report, const std::string& start) {
  const size_t at = report.find("\n" + start);
  if (report.rfind(start, 0) != 0 && at == std::string::npos) return {};
  const size_t from = report.rfind(start, 0) == 0 ? 0 : at + 1;
  return report.substr(from, report.find('\n', from) - from);
}

TEST_F(Yard, CheckpointsCountOnlyInTheirOrderAndTheEndPointMustBeMet) {
  TourCheck tour(*w, Checkpoints({Box("first", 0.5, 1.5), Box("second", 2.5, 3.5)}, {3, 0, 0}),
                 "yard.checkpoints.json");
  for (float x : {3.0f, 1.0f, 2.0f, 3.0f}) {
    runner().set_position({x, 0, 0});
    w.step();
    ASSERT_TRUE(tour.check(*w)) << tour.failure();
  }
  EXPECT_TRUE(tour.passed(*w)) << tour.report();
  const std::string report = tour.report();
  EXPECT_NE(LineOf(report, "reached \"first\"").find(" frame      2 "), std::string::npos)
      << report;
  EXPECT_NE(LineOf(report, "reached \"second\"").find(" frame      4 "), std::string::npos)
      << "standing in the second box before the first does not count\n"
      << report;

  runner().set_position({3.2f, 0, 0});  // 0.2 m from the end point
  w.step();
  EXPECT_FALSE(tour.passed(*w));
  EXPECT_NE(tour.report().find("MISSED   the end point"), std::string::npos) << tour.report();
}

TEST_F(Yard, AMissedCheckpointIsNamedAndFailsTheTour) {
  TourCheck tour(*w, Checkpoints({Box("first", 0.5, 1.5), Box("by the wall", 2.5, 3.5)}),
                 "yard.checkpoints.json");
  runner().set_position({1, 0, 0});
  w.step();
  ASSERT_TRUE(tour.check(*w));
  runner().set_position({0, 0, 0});
  w.step();
  ASSERT_TRUE(tour.check(*w));
  EXPECT_FALSE(tour.passed(*w));
  EXPECT_NE(tour.report().find("MISSED  \"by the wall\""), std::string::npos) << tour.report();
}

TEST_F(Yard, ARunnerSunkIntoAColliderBreaksTheTourWhereItHappened) {
  TourCheck tour(*w, Checkpoints({Box("beyond", 8, 9)}), "yard.checkpoints.json");
  runner().set_position({3.75f, 0, 0});  // touching the wall within its skin
  w.step();
  EXPECT_TRUE(tour.check(*w)) << tour.failure();
  runner().set_position({3.9f, 0, 0});  // 0.15 m into it
  w.step();
  EXPECT_FALSE(tour.check(*w));
  EXPECT_NE(tour.failure().find("inside Wall"), std::string::npos) << tour.failure();
  EXPECT_NE(tour.failure().find("on the way to \"beyond\""), std::string::npos) << tour.failure();
}

TEST_F(Yard, HangingInTheAirForMoreThanHalfASecondBreaksTheTourButFallingDoesNot) {
  TourCheck tour(*w, Checkpoints({Box("beyond", 8, 9)}), "yard.checkpoints.json");
  float y = 3;
  for (int f = 0; f < 120; ++f) {  // falling: moving down every frame
    y -= 0.01f;
    runner().set_position({0, y, 0});
    w.step();
    ASSERT_TRUE(tour.check(*w)) << tour.failure();
  }
  for (int f = 0; f < 29; ++f) {  // held for just under half a second
    w.step();
    ASSERT_TRUE(tour.check(*w)) << "frame " << f << ": " << tour.failure();
  }
  w.step(3);
  EXPECT_FALSE(tour.check(*w));
  EXPECT_NE(tour.failure().find("held in the air"), std::string::npos) << tour.failure();
}

TEST_F(Yard, AStateHeldLongerThanItsLimitBreaksTheTourNamingTheLimit) {
  Json doc = Checkpoints({Box("beyond", 8, 9)});
  doc["limits"] = {{{"name", "standing in the yard"},
                    {"watch", "Player:transform.active"},
                    {"is", true},
                    {"longest", 0.5}}};
  TourCheck tour(*w, doc, "yard.checkpoints.json");
  // Held by a move: the mover is off (and the rules of its own moves do not apply).
  w->find("Player")->get_component<CharacterController>()->set_enabled(false);
  for (int f = 0; f < 30; ++f) {
    w.step();
    ASSERT_TRUE(tour.check(*w)) << "frame " << f << ": " << tour.failure();
  }
  w.step(2);
  EXPECT_FALSE(tour.check(*w));
  EXPECT_NE(tour.failure().find("\"standing in the yard\" for more than 0.5 s"), std::string::npos)
      << tour.failure();
}

TEST_F(Yard, IllFormedCheckpointsNameTheirPlace) {
  const std::vector<Rejected> cases = {
      {{{"name", "a"}, {"watch", "Player:transform.active"}, {"is", true}}, "checkpoints[0] needs"},
      {{{"name", "a"},
        {"box", {{0, 0, 0}, {1, 1, 1}}},
        {"watch", "Nobody:transform.active"},
        {"is", true}},
       "checkpoints[0] \"a\""},
      {{{"name", "a"}, {"box", {{0, 0, 0}, {1, 1, 1}}}, {"watch", "Player:transform.active"}},
       "needs \"is\", \"not\""},
      {{{"name", "a"},
        {"box", {{0, 0, 0}, {1, 1}}},
        {"watch", "Player:transform.active"},
        {"is", true}},
       "needs [x, y, z]"},
  };
  ExpectEveryRejected(cases, [&](const Json& checkpoint) {
    TourCheck tour(*w, Checkpoints({checkpoint}), "yard.checkpoints.json");
  });
}

// "above" and "below" show numbers beyond their value only, never the value itself or a text.
TEST(WatchTest, AboveAndBelowShowOnlyNumbersBeyondTheirValue) {
  struct Case {
    const char* test;
    Json value;
    bool shows;
  };
  const Case cases[] = {
      {R"({"below": -1})", -1.5, true},  {R"({"below": -1})", -1, false},
      {R"({"below": -1})", 0, false},    {R"({"below": -1})", "-2", false},
      {R"({"above": 0.3})", 0.31, true}, {R"({"above": 0.3})", 0.3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.test) + " of " + c.value.dump());
    EXPECT_EQ(WatchTest::parse(Json::parse(c.test), "leg").shows(c.value), c.shows);
  }
}

TEST(TourFile, CheckpointsLieBesideTheTour) {
  EXPECT_EQ(checkpoints_path("assets/tours/city.json"), "assets/tours/city.checkpoints.json");
  EXPECT_EQ(checkpoints_path("run"), "run.checkpoints.json");
}

TEST_F(Yard, ThePilotSteersRelativeToTheCameraUntilTheRunnerIsThere) {
  auto plan = std::make_unique<PilotInput>(Json{{"legs",
                                                 {{{"go", {0, 5}}, {"gait", "walk"}},
                                                  {{"go", {3, 5}}, {"gait", "sprint"}},
                                                  {{"wait", 1}}}}},
                                           "plan.json");
  PilotInput& pilot = *plan;
  w->add_service(std::move(plan));
  const Input& in = w->input();
  w.step();
  EXPECT_NEAR(in.axis_raw("Vertical"), 0.45f, 0.02f) << "ahead, at a walk";
  EXPECT_NEAR(in.axis_raw("Horizontal"), 0, 0.02f);
  EXPECT_FALSE(in.button("Run"));
  runner().set_position({0, 0, 4.7f});  // within the leg's 0.4 m
  w.step();
  EXPECT_NEAR(in.axis_raw("Horizontal"), 1, 0.02f) << "to the right, sprinting";
  EXPECT_NEAR(in.axis_raw("Vertical"), 0.1f, 0.05f);
  EXPECT_TRUE(in.button("Run"));
  w->find("Cam")->transform().set_rotation(euler(0, 90, 0));  // the camera turned to +x
  w.step();
  EXPECT_NEAR(in.axis_raw("Vertical"), 1, 0.05f) << "the same point, now ahead of the camera";
  runner().set_position({3, 0, 5});
  w.step();
  EXPECT_EQ(in.axis_raw("Vertical"), 0) << "waiting lets go of the stick";
  EXPECT_FALSE(pilot.done());
  w.run_for(1.1f);
  EXPECT_TRUE(pilot.done());
  EXPECT_EQ(pilot.failure(), "");
}

TEST_F(Yard, APilotThatCannotFlyALegNamesIt) {
  auto plan = std::make_unique<PilotInput>(
      Json{{"legs",
            {{{"go", {1, 0}}},
             {{"name", "through the wall"}, {"go", {8, 0}}, {"timeout", 0.5}},
             {{"wait", 1}}}}},
      "plan.json");
  PilotInput& pilot = *plan;
  w->add_service(std::move(plan));
  runner().set_position({1, 0, 0});
  w.run_for(0.6f);
  EXPECT_TRUE(pilot.done());
  EXPECT_NE(pilot.failure().find("legs[1] \"through the wall\": did not reach (8.00, 0.00)"),
            std::string::npos)
      << pilot.failure();
}

TEST(PilotPlan, IllFormedLegsNameTheirPlace) {
  const std::vector<Rejected> cases = {
      {{{"go", {1}}}, "legs[0]: \"go\" needs"},
      {{{"go", {1, 2}}, {"gait", "run"}}, "\"gait\" is walk, jog or sprint"},
      {{{"wait", -1}}, "\"wait\" out of range"},
      {{{"until", "Player:transform.active"}}, "needs \"is\", \"not\""},
      {{{"push", {0, 1}}}, "\"push\" needs \"until\" or \"for\""},
      {{{"jump", true}}, "a leg needs one of"},
  };
  ExpectEveryRejected(cases, [](const Json& leg) {
    PilotInput pilot(Json{{"legs", {leg}}}, "plan.json");
  });
}

// The city's objects by name, at any depth of the scene's own objects (not inside templates).
Json* Named(Json& objects, const std::string& name) {
  for (Json& o : objects) {
    if (o.value("name", "") == name) return &o;
    if (o.contains("children")) {
      if (Json* found = Named(o["children"], name)) return found;
    }
  }
  return nullptr;
}

Json ReadJson(const std::string& asset) {
  std::ifstream in(std::string(FREERUN_SOURCE_DIR) + "/assets/" + asset);
  return Json::parse(in);
}

// Plays the shipped tour for its first frames on the city as changed, and gives the checker's
// report and whether it passed.
struct TourRun {
  std::string report;
  bool passed = false;
};
TourRun PlayTour(const Json& city, int frames) {
  testing_support::TempDir dir;
  std::ofstream(dir.file("city.json")) << city.dump();
  const std::string out = dir.file("out.txt");
  const std::string cmd = "cd '" + std::string(FREERUN_SOURCE_DIR) + "' && '" + FREERUN_BINARY +
                          "' --headless --frames " + std::to_string(frames) + " --scene-file '" +
                          dir.file("city.json") + "' --data-dir '" + dir.file("data") +
                          "' --tour assets/tours/city.json > '" + out + "' 2>&1";
  const bool passed = std::system(cmd.c_str()) == 0;
  return {read_text_file(out).value_or(""), passed};
}

// The frame at which the report says a checkpoint was reached, or -1.
int ReachedAt(const std::string& report, const std::string& checkpoint) {
  const std::string line = LineOf(report, "reached \"" + checkpoint + "\"");
  const size_t at = line.find(" frame ");
  return at == std::string::npos ? -1 : std::stoi(line.substr(at + 7));
}

// The shipped tour on a city with one move broken: it fails naming the checkpoint of that move as
// the first one missed. Each plays only the tour's first frames, past where that checkpoint is
// reached on the city as it is (which the first run checks, so a tour recorded anew cannot leave
// a case ending before its checkpoint).
TEST(CityTour, AMoveBrokenInTheCityFailsTheTourNamingItsCheckpoint) {
  struct Case {
    const char* change;
    std::function<bool(Json& city)> make;  // false: the city lacks what it changes
    int frames;
    const char* before;  // the checkpoint reached just before
    const char* missed;
  };
  const Case cases[] = {
      {"the step box a metre higher",
       [](Json& city) {
         Json* box = Named(city["objects"], "StepBox");
         if (!box) return false;
         (*box)["position"][1] = (*box)["position"][1].get<float>() + 0.5f;
         (*box)["scale"][1] = (*box)["scale"][1].get<float>() + 1.0f;
         return true;
       },
       400, "jog in the lane", "step up onto the step box"},
      {"the street guard turned away",
       [](Json& city) {
         Json* guard = Named(city["objects"], "Guard_Street");
         if (!guard) return false;
         (*guard)["rotation"][1] = (*guard)["rotation"][1].get<float>() + 180;
         return true;
       },
       900, "hard landing in the street", "spotted by the street guard"},
      {"the shop's ladder 3 m along its wall",
       [](Json& city) {
         // The ladders are a template: the city gets its own copy with the shop's moved.
         for (Json& placed : city["objects"]) {
           if (placed.value("template", "") != "templates/city_ladders.json") continue;
           Json ladders = ReadJson("templates/city_ladders.json");
           ladders.erase("$schema");
           for (const char* part : {"ShopLadder", "ShopLadderTop"}) {
             Json* o = Named(ladders["children"], part);
             if (!o) return false;
             (*o)["position"][0] = (*o)["position"][0].get<float>() + 3;
           }
           placed = ladders;
           return true;
         }
         return false;
       },
       1320, "on the north pavement", "on the shop ladder"},
  };
  const Json city = ReadJson("scenes/city.json");
  const TourRun as_is = PlayTour(city, 1320);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const int at = ReachedAt(as_is.report, c.missed);
    ASSERT_GT(at, 0) << as_is.report;
    ASSERT_LT(at, c.frames - 30) << "the case ends too soon after its checkpoint";
    Json changed = city;
    ASSERT_TRUE(c.make(changed)) << "the city has nothing to change";
    const TourRun run = PlayTour(changed, c.frames);
    EXPECT_FALSE(run.passed);
    EXPECT_GT(ReachedAt(run.report, c.before), 0) << run.report;
    EXPECT_NE(run.report.find(std::string("MISSED  \"") + c.missed + "\""), std::string::npos)
        << run.report;
    // The first checkpoint missed: every line before it says reached.
    const size_t missed = run.report.find("MISSED");
    EXPECT_EQ(run.report.find(std::string("MISSED  \"") + c.missed + "\""), missed) << run.report;
  }
}

}  // namespace
}  // namespace fr

// The probe values of the player template against obstacles of the kinds the city is built from.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/parkour/parkour_info.h"
#include "tests/game/parkour/parkour_test_support.h"

namespace game {
namespace {

using test::Name;
using test::Obstacle;
using test::State;

// The player stands on flat ground facing +Z; obstacle faces are at z = 1.
class TemplateProbe : public ::testing::Test {
 protected:
  // Loads a world whose Player carries just the ParkourInfo block read from the shipped player
  // template, so the tests judge the template's own values rather than copies of them. A fatal
  // assertion here keeps the test body from running, so the tests can use probe without checking
  // it.
  void SetUp() override {
    std::ifstream in(std::string(FREERUN_SOURCE_DIR) + "/assets/templates/player.json");
    ASSERT_TRUE(in) << "no player template";
    const nlohmann::json player = nlohmann::json::parse(in);
    nlohmann::json probeJson;
    for (const nlohmann::json& c : player["components"]) {
      if (c["type"] == "ParkourInfo") probeJson = c;
    }
    ASSERT_FALSE(probeJson.is_null()) << "the player template has no ParkourInfo";
    // The brace depth decides the shape: nlohmann::json turns a braced list of pairs that start
    // with a string into an object. Here objects becomes an array holding one object with a name
    // and a components array.
    nlohmann::json scene = {{"objects", {{{"name", "Player"}, {"components", {probeJson}}}}}};
    pw.w.load(scene.dump());
    probe = pw.world().find("Player")->get_component<ParkourInfo>();
    ASSERT_NE(probe, nullptr);
    // This Player has no component beside the probe's that could report ground contact, so the
    // flag is set by hand.
    probe->isGrounded = true;
    pw.Box("Ground", {-20, -1, -20}, {20, 0, 20});
  }

  test::ParkourWorld pw;
  ParkourInfo* probe = nullptr;
};

TEST_F(TemplateProbe, ClassifiesTheCityObstacles) {
  // The last two rows lie outside what the template accepts: a 3 m top is too high for any state
  // and a 0.16 m one too low.
  const Obstacle obstacles[] = {
      {"2 m wall whose top carries on", {-3, 0, 1}, {3, 2, 5}, State::climb},
      {"2.6 m container", {-3, 0, 1}, {3, 2.6f, 3.4f}, State::climb},
      {"1.4 m wall, 0.4 m thick", {-3, 0, 1}, {3, 1.4f, 1.4f}, State::climbOver},
      {"1.2 m wall, 0.3 m thick", {-3, 0, 1}, {3, 1.2f, 1.3f}, State::climbOver},
      {"1 m barrier, 0.3 m thick", {-3, 0, 1}, {3, 1, 1.3f}, State::vault},
      {"0.9 m table, 1.2 m deep", {-3, 0, 1}, {3, 0.9f, 2.2f}, State::slide},
      {"0.5 m box, 3 m deep", {-3, 0, 1}, {3, 0.5f, 4}, State::step},
      {"0.4 m kerb, 4 m deep", {-3, 0, 1}, {3, 0.4f, 5}, State::step},
      {"0.6 m box, 2.5 m deep", {-3, 0, 1}, {3, 0.6f, 3.5f}, State::step},
      {"3 m terrace", {-3, 0, 1}, {3, 3, 6}, State::none},
      {"0.16 m kerb", {-3, 0, 1}, {3, 0.16f, 6}, State::none},
  };
  fr::GameObject* block = nullptr;
  for (const Obstacle& o : obstacles) {
    SCOPED_TRACE(o.what);
    // Every box has its face at z = 1, so one left standing would share space with the next and
    // could answer the probe's rays in its place.
    if (block) pw.world().destroy(*block);
    block = &pw.Box(o.what, o.min, o.max);
    pw.step();
    EXPECT_STREQ(Name(probe->state), Name(o.expected));
  }
}

// The roof's top is at 5 and its edge at z = 0.5, with the street 5 m below. From z = 0 the edge
// is half a metre ahead and the drop counts as a dive; from z = -3 it is 3.5 m ahead and does not.
TEST_F(TemplateProbe, DivesOffARoofButNotOffAKerb) {
  pw.world().destroy(*pw.world().find("Ground"));
  pw.Box("Roof", {-5, 4, -5}, {5, 5, 0.5f});
  pw.Box("Street", {-20, -1, -20}, {20, 0, 20});
  probe->transform().set_position({0, 5, 0});
  pw.step();
  EXPECT_TRUE(probe->canDive);
  probe->transform().set_position({0, 5, -3});
  pw.step();
  EXPECT_FALSE(probe->canDive);
}

}  // namespace
}  // namespace game

#include "game/parkour/parkour_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <vector>

#include "tests/game/parkour/parkour_test_support.h"

namespace game {
namespace {

using test::Name;
using test::Obstacle;
using test::State;

// The player stands at the origin facing +Z on flat ground (top at 0). The forward ray runs
// 0.2 m above the feet and the top rays start 5 m above its hit, so an obstacle whose front face
// is at z = 1 and whose top is T high gives dist = 5.2 - T; the second top ray looks 1 m into
// the obstacle and the third 2 m.
class ParkourProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    fr::GameObject& player = pw.world().create_object("Player");
    probe = &player.add_component<ParkourInfo>();
    probe->layers = fr::LayerMask{1u << 0};
    probe->step1Ray = {1.5f, 1.2f};
    probe->step2bRay = {6, 5, 2};
    probe->SSLimitClimbOver = 0.3f;
    probe->SSLimitVault = 0.3f;
    probe->climb = {2.6f, 3.6f};
    probe->climbOver = {3.55f, 4.05f};
    probe->vault = {4.05f, 4.45f};
    probe->slide = {4.0f, 4.6f};
    probe->step = {4.45f, 4.9f};
    probe->dive = {5, 100};
    probe->isGrounded = true;
  }

  void Ground() { pw.Box("Ground", {-20, -1, -20}, {20, 0, 20}); }

  State Probe() {
    pw.step();
    return probe->state;
  }
  template <class T>
  T& Field(std::string_view name) {
    return test::field<T>(*probe, name);
  }

  test::ParkourWorld pw;
  ParkourInfo* probe = nullptr;
};

// One obstacle of each kind, 6 m wide so that both side rays land on its top.
const std::vector<Obstacle> kCatalogue = {
    {"2 m block, 3 m deep", {-3, 0, 1}, {3, 2, 4}, State::climb},
    {"1.4 m wall, 0.7 m thick", {-3, 0, 1}, {3, 1.4f, 1.7f}, State::climbOver},
    {"1 m barrier, 0.7 m thick", {-3, 0, 1}, {3, 1, 1.7f}, State::vault},
    {"0.9 m table, 1.6 m deep", {-3, 0, 1}, {3, 0.9f, 2.6f}, State::slide},
    {"0.5 m box, 3 m deep", {-3, 0, 1}, {3, 0.5f, 4}, State::step},
};

TEST_F(ParkourProbe, ClassifiesEachKindOfObstacle) {
  Ground();
  fr::GameObject* block = nullptr;
  for (const Obstacle& o : kCatalogue) {
    SCOPED_TRACE(o.what);
    if (block) pw.world().destroy(*block);
    block = &pw.Box(o.what, o.min, o.max);
    EXPECT_STREQ(Name(Probe()), Name(o.expected));
    EXPECT_NEAR(probe->step2Distance, 5.2f - o.max.y, 1e-4f);
  }
}

TEST_F(ParkourProbe, AllRangesAtZeroClassifyNothing) {
  Ground();
  probe->climb = probe->climbOver = probe->vault = probe->slide = probe->step = {0, 0};
  probe->SSLimitClimbOver = probe->SSLimitVault = 0;
  fr::GameObject* block = nullptr;
  for (const Obstacle& o : kCatalogue) {
    SCOPED_TRACE(o.what);
    if (block) pw.world().destroy(*block);
    block = &pw.Box(o.what, o.min, o.max);
    EXPECT_EQ(Probe(), State::none);
    EXPECT_NE(Field<float>("dist"), 0);
  }
}

TEST_F(ParkourProbe, FramesTheTopPointFacingIntoTheObstacle) {
  Ground();
  pw.Box("Block", {-3, 0, 1}, {3, 2, 4});
  // Approaching at an angle: the top rays follow the face, not the heading.
  probe->transform().set_euler_angles({0, 30, 0});
  ASSERT_EQ(Probe(), State::climb);
  fr::GameObject* frame = Field<fr::Ref<fr::GameObject>>("step1Trans").get();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(std::regex_match(frame->name(), std::regex("ParkourInfo_Temp[1-9][0-9]{5}")))
      << frame->name();
  EXPECT_EQ(frame->transform().parent(), nullptr);
  EXPECT_LT(fr::distance(frame->transform().forward(), fr::vec3::forward), 1e-4f);
  const fr::Vec3 point = Field<fr::Vec3>("point");
  EXPECT_NEAR(point.y, 2, 1e-4f);
  EXPECT_NEAR(point.z, 1.5f, 1e-4f);
  EXPECT_LT(fr::distance(frame->transform().position(), point), 1e-5f);
  EXPECT_LT(fr::distance(Field<fr::Vec3>("normal"), fr::vec3::back), 1e-4f);
}

TEST_F(ParkourProbe, NothingAheadLeavesNoNormalAndClassifiesNothing) {
  Ground();
  fr::GameObject& block = pw.Box("Block", {-3, 0, 1}, {3, 2, 4});
  ASSERT_EQ(Probe(), State::climb);
  pw.world().destroy(block);
  // The top rays still run (from the world origin) and find the ground; the zero normal keeps
  // the verdict at none.
  EXPECT_EQ(Probe(), State::none);
  EXPECT_EQ(Field<fr::Vec3>("normal"), fr::vec3::zero);
  EXPECT_LT(fr::length(Field<fr::Ref<fr::GameObject>>("step1Trans")->transform().euler_angles()),
            1e-4f);
}

TEST_F(ParkourProbe, CeilingWithinFiveMetresAboveTheOriginGivesNone) {
  Ground();
  pw.Box("Block", {-3, 0, 1}, {3, 2, 4});
  ASSERT_EQ(Probe(), State::climb);
  const float dist = Field<float>("dist");
  const fr::Vec3 point = Field<fr::Vec3>("point");

  // The probe origin is 0.2 m above the feet: a slab 4.7 m above it is within reach.
  fr::GameObject& low = pw.Box("Ceiling", {-0.5f, 4.9f, -0.5f}, {0.5f, 5.1f, 0.5f});
  EXPECT_EQ(Probe(), State::none);
  // Only the state changes; the rest of the last probe stays.
  EXPECT_EQ(Field<float>("dist"), dist);
  EXPECT_EQ(Field<fr::Vec3>("point"), point);

  pw.world().destroy(low);
  pw.Box("High ceiling", {-0.5f, 5.3f, -0.5f}, {0.5f, 5.5f, 0.5f});
  EXPECT_EQ(Probe(), State::climb);
}

TEST_F(ParkourProbe, TopExactlyAtARangeBoundMatchesNothing) {
  Ground();
  struct Case {
    Obstacle obstacle;
    fr::Vec2 ParkourInfo::*range;
  };
  const Case cases[] = {{kCatalogue[0], &ParkourInfo::climb},
                        {kCatalogue[2], &ParkourInfo::vault},
                        {kCatalogue[4], &ParkourInfo::step}};
  fr::GameObject* block = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obstacle.what);
    if (block) pw.world().destroy(*block);
    block = &pw.Box(c.obstacle.what, c.obstacle.min, c.obstacle.max);
    fr::Vec2& range = probe->*c.range;
    const fr::Vec2 wide = range;
    ASSERT_EQ(Probe(), c.obstacle.expected);
    const float dist = Field<float>("dist");

    range = {dist, wide.y};
    EXPECT_EQ(Probe(), State::none);
    range = {wide.x, dist};
    EXPECT_EQ(Probe(), State::none);
    range = {std::nextafter(dist, 0.0f), std::nextafter(dist, 10.0f)};
    EXPECT_EQ(Probe(), c.obstacle.expected);
    range = wide;
  }
}

// Where two ranges both hold the top's drop, the higher kind in the order vault, climb over,
// slide, climb, step wins; with the winner's range moved away the other one matches, so the
// ranges really overlap.
TEST_F(ParkourProbe, OverlappingRangesGoToTheHigherKind) {
  Ground();
  struct Case {
    Obstacle obstacle;
    fr::Vec2 ParkourInfo::*winner;
    State winnerState;
    fr::Vec2 ParkourInfo::*loser;
    State loserState;
  };
  const Case cases[] = {
      {kCatalogue[2], &ParkourInfo::vault, State::vault, &ParkourInfo::climbOver, State::climbOver},
      {kCatalogue[3], &ParkourInfo::slide, State::slide, &ParkourInfo::climb, State::climb},
      {kCatalogue[4], &ParkourInfo::climb, State::climb, &ParkourInfo::step, State::step},
  };
  fr::GameObject* block = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obstacle.what);
    if (block) pw.world().destroy(*block);
    block = &pw.Box(c.obstacle.what, c.obstacle.min, c.obstacle.max);
    const fr::Vec2 winnerRange = probe->*c.winner, loserRange = probe->*c.loser;
    const float dist = 5.2f - c.obstacle.max.y;
    probe->*c.winner = probe->*c.loser = {dist - 0.1f, dist + 0.1f};
    EXPECT_STREQ(Name(Probe()), Name(c.winnerState));
    probe->*c.winner = {0, 0};
    EXPECT_STREQ(Name(Probe()), Name(c.loserState));
    probe->*c.winner = winnerRange;
    probe->*c.loser = loserRange;
  }
}

TEST_F(ParkourProbe, SideDropsThatDifferGiveNone) {
  Ground();
  // The right side ray lands on a neighbour 5 cm higher.
  pw.Box("Left", {-3, 0, 1}, {1, 2, 4});
  fr::GameObject& right = pw.Box("Right", {1, 0, 1}, {3, 2.05f, 4});
  EXPECT_EQ(Probe(), State::none);
  EXPECT_NE(Field<float>("distc"), Field<float>("distd"));

  // The right side ray falls past the edge to the ground.
  pw.world().destroy(right);
  EXPECT_EQ(Probe(), State::none);
  EXPECT_NEAR(Field<float>("distc"), 5.2f, 1e-4f);
  EXPECT_NEAR(Field<float>("distd"), 3.2f, 1e-4f);
}

TEST_F(ParkourProbe, SideRaysThatBothMissOrBothLandAlikePass) {
  Ground();
  pw.Box("Pillar", {-1, 0, 1}, {1, 2, 4});
  // Both side rays fall past the pillar onto the same ground.
  EXPECT_EQ(Probe(), State::climb);
  EXPECT_NEAR(Field<float>("distc"), 5.2f, 1e-4f);
  EXPECT_EQ(Field<float>("distc"), Field<float>("distd"));

  // Too short to reach the ground: both miss, both 0.
  probe->step2Ray.x = 4;
  EXPECT_EQ(Probe(), State::climb);
  EXPECT_EQ(Field<float>("distc"), 0);
  EXPECT_EQ(Field<float>("distd"), 0);
}

TEST_F(ParkourProbe, SomethingCloseInFrontOfTheTopGivesNone) {
  Ground();
  // The table would be a slide and, with this climb range, also a climb.
  probe->climb = {4.0f, 4.6f};
  pw.Box("Table", {-3, 0, 1}, {3, 0.9f, 2.6f});
  ASSERT_EQ(Probe(), State::slide);

  // A post 0.7 m beyond the top point, 0.25 m above the top: within half of step2bRay.z.
  fr::GameObject& near = pw.Box("Near post", {-0.1f, 0.9f, 2.2f}, {0.1f, 1.5f, 2.4f});
  EXPECT_EQ(Probe(), State::none);
  EXPECT_TRUE(Field<bool>("frontObjCheck"));
  pw.world().destroy(near);

  // A post 1.2 m beyond: only the long check sees it, which rules out the slide alone.
  pw.Box("Far post", {-0.1f, 0, 2.7f}, {0.1f, 1.5f, 2.9f});
  EXPECT_EQ(Probe(), State::climb);
  EXPECT_FALSE(Field<bool>("frontObjCheck"));
  EXPECT_TRUE(Field<bool>("frontObjCheck2"));
}

TEST_F(ParkourProbe, MissingSecondTopRayGivesNoneOnTheGroundButPassesInTheAir) {
  Ground();
  // A 0.7 m thick wall; the second top ray looks past it and is too short to reach the ground.
  probe->step2aRay = {4, 5, 1};
  probe->offGroundFix = 0.3f;
  pw.Box("Wall", {-3, 0, 1}, {3, 2, 1.7f});
  EXPECT_EQ(Probe(), State::none);
  EXPECT_EQ(Field<float>("dista"), 0);
  EXPECT_EQ(Field<float>("offGroundFixer"), 0);

  probe->isGrounded = false;
  EXPECT_EQ(Probe(), State::climb);
  EXPECT_EQ(Field<float>("dista"), -0.3f);
  EXPECT_EQ(probe->step2aDistance, -0.3f);
  EXPECT_NEAR(Field<float>("dist"), 3.2f - 0.3f, 1e-4f);
  EXPECT_EQ(Field<float>("offGroundFixer"), 0.3f);
  EXPECT_NEAR(Field<float>("stableSurfaceDebug"), -0.3f - Field<float>("dist"), 1e-5f);
}

TEST_F(ParkourProbe, RoofEdgeAboveALongDropAllowsADive) {
  pw.Box("Roof", {-5, -1, -5}, {5, 0, 0.5f});
  fr::GameObject& street = pw.Box("Street", {-20, -11, -20}, {20, -10, 20});
  Probe();
  EXPECT_NEAR(probe->diveDist, 12, 1e-4f);
  EXPECT_TRUE(probe->canDive);

  // Something in the way ahead: no dive, whatever lies below.
  fr::GameObject& rail = pw.Box("Rail", {-1, 0, 0.8f}, {1, 1.5f, 1});
  Probe();
  EXPECT_EQ(probe->diveDist, 0);
  EXPECT_FALSE(probe->canDive);
  pw.world().destroy(rail);

  // Nothing within the drop ray's length.
  pw.world().destroy(street);
  pw.Box("Deep street", {-20, -201, -20}, {20, -200, 20});
  Probe();
  EXPECT_EQ(probe->diveDist, 0);
  EXPECT_FALSE(probe->canDive);
}

TEST_F(ParkourProbe, FlatGroundIsNoDive) {
  Ground();
  Probe();
  EXPECT_NEAR(probe->diveDist, 2, 1e-4f);
  EXPECT_FALSE(probe->canDive);
}

}  // namespace
}  // namespace game

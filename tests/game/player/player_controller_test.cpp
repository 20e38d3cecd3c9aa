/*
 * Checks the player controller's work around locomotion: what still runs without control, the
 * downward height probe, landing smoke, stick smoothing, the material switch and the setup on
 * first enabling. The PlayerWorld tests build levels from boxes, step frames of 1/60 s and read
 * public members, animator parameters or, through pcState, private state. Where a level has a
 * surface under the player its top is at y = 0, so the player's y is also the height above it.
 * SetCull is tested on objects made by hand, without stepping a frame.
 */
#include "game/player/player_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/render.h"
#include "tests/game/player/player_world.h"

namespace game {
namespace {

using test::level_box;
using test::PlayerWorld;

const std::string kFlatGround = level_box("Ground", {-20, -1, -20}, {20, 0, 20}, "Ground");

// Looks at root objects alone and skips those already marked destroyed, which may still be listed.
int count_roots_named(fr::World& w, const std::string& name) {
  int n = 0;
  for (const fr::GameObject* o : w.roots())
    n += !o->destroyed() && o->name() == name;
  return n;
}

// What the frame update does with and without control: each row sets something up, steps one
// frame and says whether its effect showed.
TEST(PlayerController, WithoutControlOnlyTheFlagAndTheHeightProbeRun) {
  // arrange has to leave a state in which happened is not already true for the wrong reason, such
  // as a height of -7 that the probe has to overwrite.
  struct Row {
    const char* what;
    bool runsWithoutControl;
    std::function<void(PlayerWorld&)> arrange;
    std::function<bool(PlayerWorld&)> happened;
  };
  const Row rows[] = {
      {"animation flag follows controlable", true, [](PlayerWorld&) {},
       [](PlayerWorld& p) { return p.anim->get_bool("controllable") == p.pc->controlable; }},
      {"height probe", true, [](PlayerWorld& p) { p.pc->currentHeight = -7; },
       [](PlayerWorld& p) { return p.pc->currentHeight != -7; }},
      {"stick smoothing", false, [](PlayerWorld& p) { p.stick(0, 1); },
       [](PlayerWorld& p) { return p.pcState<float>("inputY") > 0; }},
      {"locomotion parameters", false, [](PlayerWorld& p) { p.anim->set_float("moveY", 1); },
       [](PlayerWorld& p) { return p.anim->get_float("moveY") < 1; }},
      {"ground flag handed to the parkour probe", false,
       [](PlayerWorld& p) { p.player->get_component<ParkourInfo>()->isGrounded = false; },
       [](PlayerWorld& p) { return p.player->get_component<ParkourInfo>()->isGrounded; }},
      {"parkour pull", false,
       [](PlayerWorld& p) {
         // The target lies 5 ahead with no offset, so any pull shows as movement along z within
         // the single frame.
         p.pcState<fr::Ref<fr::GameObject>>("parkourPoint")->transform().set_position({0, 0, 5});
         p.pc->currentFix = {0, 0};
         p.pcState<float>("pSpeed") = 6;
         p.pcState<bool>("pMove") = true;
       },
       [](PlayerWorld& p) { return p.position().z > 0.05f; }},
      {"parkour facing", false,
       [](PlayerWorld& p) {
         // A normal along x asks for a facing a quarter turn away from the starting one, so one
         // frame of turning is enough to pass the 1 degree mark.
         p.pcState<fr::Vec3>("pNormal") = {1, 0, 0};
         p.pcState<bool>("pRot") = true;
       },
       [](PlayerWorld& p) {
         return fr::angle(p.player->transform().rotation(), fr::kIdentity) > 1;
       }},
      {"guard search", false,
       [](PlayerWorld& p) { p.pc->NearestEnemy.reset(&p.world().create_object("Guard")); },
       [](PlayerWorld& p) { return !p.pc->NearestEnemy; }},
  };
  for (const Row& row : rows) {
    for (bool control : {true, false}) {
      SCOPED_TRACE(std::string(row.what) + (control ? " (controllable)" : " (not controllable)"));
      PlayerWorld p(kFlatGround, {0, 0, 0});
      // Both variants get two ordinary frames first, so that first enabling is over before control
      // is taken away.
      p.step(2);
      p.pc->controlable = control;
      row.arrange(p);
      p.step();
      // The run with control expects the effect in each row. That proves the row can detect it, so
      // its absence without control means something.
      EXPECT_EQ(row.happened(p), control || row.runsWithoutControl);
    }
  }
}

TEST(PlayerController, NothingBelowReadsFiveHundredAndTheOwnPosition) {
  PlayerWorld p("", {3, 50, 4}, "");
  p.pc->controlable = false;  // holds the player still; the probe runs regardless
  p.step();
  EXPECT_EQ(p.pc->currentHeight, 500);
  EXPECT_EQ(p.pc->groundDir, p.position());
  EXPECT_FALSE(p.pcState<fr::Ref<fr::GameObject>>("lastHeightTransform"));
}

// Starting at y = 2 over ground at 0, the height has to equal the player's own y, and groundDir
// has to lie on the ground's top.
TEST(PlayerController, HeightProbeMeasuresFromThePlayersFeet) {
  PlayerWorld p(level_box("Ground", {-5, -1, -5}, {5, 0, 5}, "Ground"), {0, 2, 0});
  p.pc->controlable = false;
  p.step();
  EXPECT_NEAR(p.pc->currentHeight, p.position().y, 1e-3);
  EXPECT_NEAR(p.pc->groundDir.y, 0, 1e-4);
  EXPECT_EQ(p.pcState<fr::Ref<fr::GameObject>>("lastHeightTransform"), p.world().find("Ground"));
}

// Ground and Slab meet at z = 0 with their tops level. Moving from z = -1 to z = 1 changes the
// object underfoot but not the height, so the reset cannot come from a fall.
TEST(PlayerController, WalkingOntoAnotherObjectResetsLastHeight) {
  PlayerWorld p(level_box("Ground", {-5, -1, -5}, {5, 0, 0}, "Ground") + "," +
                    level_box("Slab", {-5, -1, 0}, {5, 0, 5}),
                {0, 0, -1});
  p.step(10);
  p.anim->set_float("lastHeight", 3);
  p.step(5);
  EXPECT_EQ(p.anim->get_float("lastHeight"), 3) << "same surface keeps it";
  p.player->transform().set_position({0, 0, 1});
  p.step();
  EXPECT_TRUE(p.groundD->isGrounded);
  EXPECT_EQ(p.anim->get_float("lastHeight"), 0);
}

struct SmokeCase {
  const char* what;
  float dropHeight;
  const char* landsOn;
  int smokes;
};

// The limit is strict: a drop of exactly 1.5 gives no smoke, 1.52 gives one. The surface counts
// too, since 3 onto the Roof gives none.
TEST(PlayerController, LandingSmokeOnlyAfterAFallOfMoreThanOneAndAHalfOntoTheGround) {
  const SmokeCase cases[] = {
      {"3 m onto the ground", 3, "Ground", 1},
      {"1.4 m onto the ground", 1.4f, "Ground", 0},
      {"exactly 1.5 m onto the ground", 1.5f, "Ground", 0},
      {"1.52 m onto the ground", 1.52f, "Ground", 1},
      {"3 m onto another object", 3, "Roof", 0},
  };
  for (const SmokeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // For the Roof case the Ground box is still in the level but 10 lower, so the player meets the
    // Roof first, at the same height as in the other cases.
    const std::string level = std::string(c.landsOn) == "Ground"
                                  ? level_box("Ground", {-10, -1, -10}, {10, 0, 10}, "Ground")
                                  : level_box("Ground", {-10, -11, -10}, {10, -10, 10}, "Ground") +
                                        "," + level_box("Roof", {-10, -1, -10}, {10, 0, 10});
    PlayerWorld p(level, {0, c.dropHeight, 0});
    // The highest count seen in any frame, because smoke removes itself and a count at the end
    // could miss it; it would also reveal a second smoke.
    int most = 0;
    bool landed = false;
    for (int i = 0; i < 90; ++i) {
      p.step();
      most = std::max(most, count_roots_named(p.world(), "LandingSmoke"));
      // Needs the ground flag and a low position together, so a case that expects no smoke cannot
      // pass with the player still in the air.
      landed = landed || (p.groundD->isGrounded && p.position().y < 0.05f);
    }
    EXPECT_TRUE(landed);
    EXPECT_EQ(most, c.smokes);
    EXPECT_FALSE(p.pcState<bool>("landSmoke"));
  }
}

// The first count is an ASSERT: without smoke to begin with, the zero five seconds later would
// prove nothing.
TEST(PlayerController, LandingSmokeRemovesItself) {
  PlayerWorld p(kFlatGround, {0, 3, 0});
  p.step(60);
  ASSERT_EQ(count_roots_named(p.world(), "LandingSmoke"), 1);
  p.step(300);
  EXPECT_EQ(count_roots_named(p.world(), "LandingSmoke"), 0);
}

// A fifth of a second is 12 frames. A steady rise of 5 per second gives 11/12, about 0.917, after
// 11 frames and 1 after 12, where float sums may be slightly off. The 13th frame has to give
// exactly 1, which shows the value is capped.
TEST(PlayerController, StickInputIsSmoothedToFullWithinAFifthOfASecond) {
  PlayerWorld p(kFlatGround, {0, 0, 0});
  p.step();
  p.stick(0, 1);
  p.step(11);
  EXPECT_LT(p.pcState<float>("inputY"), 1);
  p.step();
  EXPECT_NEAR(p.pcState<float>("inputY"), 1, 1e-5);
  p.step();
  EXPECT_EQ(p.pcState<float>("inputY"), 1);
  EXPECT_EQ(p.pcState<float>("inputX"), 0);
}

// SetCull(false) writes 100 and SetCull(true) writes 0. Both differ from the initial 40, so a
// material still at 40 was not touched.
TEST(PlayerController, SetCullRoundTripTouchesOnlyMaterialsWithTransparency) {
  fr::test::TestWorld w;
  test::register_types();
  fr::GameObject& root = w->create_object("Player");
  fr::GameObject& body = w->create_object("Body", &root.transform());
  fr::GameObject& hidden = w->create_object("Hidden", &root.transform());
  // Added before the renderers, and no frame is stepped afterwards, so the calls below have to
  // work with renderers that arrived later.
  auto& pc = root.add_component<PlayerController>();
  fr::Material lit("standard");
  fr::Material flat("unlit");
  fr::Material spare("standard");
  lit.set_float("_Transparency", 40);
  spare.set_float("_Transparency", 40);
  auto& r1 = body.add_component<fr::MeshRenderer>();
  r1.set_shared_materials({&lit, &flat});
  auto& r2 = root.add_component<fr::MeshRenderer>();
  r2.set_shared_materials({&lit});
  auto& r3 = hidden.add_component<fr::MeshRenderer>();
  r3.set_shared_materials({&spare});
  hidden.set_active(false);
  const fr::Color flatColor = flat.color();

  pc.SetCull(false);
  EXPECT_EQ(lit.get_float("_Transparency"), 100);
  pc.SetCull(true);
  EXPECT_EQ(lit.get_float("_Transparency"), 0);
  // Setting the value on the unlit material would have added the property, so its absence is
  // checked as well as the colour.
  EXPECT_FALSE(flat.has_float("_Transparency"));
  EXPECT_EQ(flat.color(), flatColor);
  EXPECT_EQ(spare.get_float("_Transparency"), 40) << "inactive parts are not collected";
}

TEST(PlayerController, FirstEnabledMakesTheParkourPointAndIgnoresLayerOne) {
  PlayerWorld p(kFlatGround, {0, 0, 0});
  p.step();
  fr::GameObject* point = p.world().find("parkourPoint");
  ASSERT_NE(point, nullptr);
  // Having no parent keeps the point where it is put in the world while the player moves.
  EXPECT_EQ(point->transform().parent(), nullptr);
  EXPECT_EQ(p.pcState<fr::Ref<fr::GameObject>>("parkourPoint"), point);
  fr::Physics& physics = p.world().physics();
  EXPECT_TRUE(physics.get_ignore_layer_collision(p.world().layer("Player"), 1));
  EXPECT_TRUE(physics.get_ignore_layer_collision(p.world().layer("Drone"), 1));
  EXPECT_EQ(p.pcState<fr::Ref<fr::GameObject>>("cameraT"), p.camera);
}

}  // namespace
}  // namespace game

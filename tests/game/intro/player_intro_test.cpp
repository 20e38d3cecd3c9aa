// The opening of the game scene: who holds control when, the picture's reveal, the two camera
// moves and the hand-back, the dropped can, skipping, the shadow-only object and the plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/hud/hud_control.h"
#include "game/player/move_object_in_time.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/ui.h"
#include "tests/game/intro/intro_world.h"

namespace game {
namespace {

using fr::test::kDt;
using test::IntroWorld;

// Reads a body's velocity in the frame's update, after the physics steps and before routines.
struct VelocityProbe : fr::Behaviour {
  fr::Rigidbody* body = nullptr;
  fr::Vec3 seen{0, 0, 0};
  void update() override { seen = body->velocity(); }
};

TEST(PlayerIntro, TakesControlSpraysTurnsDropsTheCanAndHandsControlBack) {
  IntroWorld s;
  fr::GameObject& can = s.object("Intro/SprayCan");
  fr::GameObject& holder = s.object("CameraRig/IntroHolder");
  fr::GameObject& canvas = s.object("HUD/PlayerControls");
  EXPECT_FALSE(can.active_self());

  // The spraying starts 0.2 s after the end of the first frame.
  ASSERT_TRUE(s.step_until([&] { return !s.pc->controlable; }, 1));
  EXPECT_NEAR(s.world().time().time, 0.2 + kDt, kDt * 1.5);
  const fr::Transform& spot = s.object("Intro/SprayPoints/Spot").transform();
  EXPECT_NEAR(fr::distance(s.pc->transform().position(), spot.position()), 0, 1e-4f);
  EXPECT_NEAR(fr::angle(s.pc->transform().rotation(), spot.rotation()), 0, 1e-3f);
  EXPECT_EQ(s.intro_state(), "Grafitti");  // played at once, no cross-fade
  EXPECT_FALSE(s.cam->contraollable);
  EXPECT_TRUE(s.cam->actionCam);
  EXPECT_TRUE(s.cam->cineMode);
  EXPECT_FALSE(canvas.active_self());
  EXPECT_FLOAT_EQ(s.slice(), 10);
  EXPECT_EQ(holder.transform().parent(), nullptr);  // flying
  fr::Material& skin = *s.object("Player").get_component<fr::Mannequin>()->material;
  EXPECT_FLOAT_EQ(skin.get_float("_Transparency"), 0);  // the sprayer stays in the picture
  // The can is in the right hand, held still by the animation.
  ASSERT_TRUE(can.active_self());
  EXPECT_EQ(can.transform().parent()->object().name(), "RightHand");
  EXPECT_TRUE(can.get_component<fr::Rigidbody>()->is_kinematic());
  fr::ParticleSystem& mist = *can.get_component_in_children<fr::ParticleSystem>();
  fr::AudioSource& hiss = *can.get_component<fr::AudioSource>();
  VelocityProbe& probe = s.object("Intro").add_component<VelocityProbe>();
  probe.body = can.get_component<fr::Rigidbody>();

  // Mist and hiss run from grafittiParticles.x to x + y after the spraying starts.
  const double sprayStart = s.world().time().time;
  const fr::Vec2 particles = s.intro->grafittiParticles;
  s.step_until([&] { return s.world().time().time >= sprayStart + particles.x + 0.05; });
  EXPECT_TRUE(mist.is_emitting());
  EXPECT_TRUE(hiss.is_playing());
  s.step_until(
      [&] { return s.world().time().time >= sprayStart + particles.x + particles.y + 0.05; });
  EXPECT_FALSE(mist.is_emitting());
  EXPECT_FALSE(hiss.is_playing());

  // Turning away, the player lets go of the can: it falls, pushed along the camera's right.
  ASSERT_TRUE(s.step_until([&] { return can.transform().parent() == nullptr; }));
  EXPECT_EQ(s.intro_state(), "Turn180");
  const fr::Rigidbody& body = *can.get_component<fr::Rigidbody>();
  EXPECT_FALSE(body.is_kinematic());
  EXPECT_EQ(holder.transform().parent(), &s.object("CameraRig").transform());  // back on the rig
  const fr::Vec3 push = body.velocity() - probe.seen;  // it keeps the hand's motion too
  EXPECT_NEAR(fr::distance(push, holder.transform().right() * 1.5f), 0, 1e-3f);

  ASSERT_TRUE(s.step_until([&] { return s.pc->controlable; }));
  EXPECT_EQ(s.intro_state(), "Null");
  EXPECT_TRUE(s.over());
  EXPECT_TRUE(s.cam->contraollable);
  EXPECT_FALSE(s.cam->actionCam);
  EXPECT_FALSE(s.cam->cineMode);
  EXPECT_TRUE(canvas.active_self());
  EXPECT_FLOAT_EQ(s.slice(), 0.001f);
  s.w.step(60);
  EXPECT_GT(can.transform().position().y, -0.05f);  // lies on the ground
  EXPECT_LT(can.transform().position().y, 0.2f);
}

TEST(PlayerIntro, TheRevealSpeedsUpByGrafittiStartPerSecondAndShowsThePictureInAbout3Seconds) {
  IntroWorld s;
  ASSERT_EQ(s.intro->grafittiStart, 2);
  ASSERT_TRUE(s.step_until([&] { return s.fading(); }, 4));
  const double start = s.world().time().time - kDt;  // the reveal began in the frame before
  s.step_until([&] { return s.world().time().time >= start + 1.0 - 1e-4; });
  EXPECT_NEAR(s.revealSpeed(), 2, 0.05f);
  // Distance t^2 = 10 - 0.001 at t = 3.16 s.
  s.step_until([&] { return s.world().time().time >= start + 3.1; });
  EXPECT_GT(s.slice(), 0.001f);
  s.step_until([&] { return s.world().time().time >= start + 3.25; });
  EXPECT_FLOAT_EQ(s.slice(), 0.001f);
}

TEST(PlayerIntro, ReachingNullBeforeTheRevealEndsStopsItWhereItIs) {
  // Revealing at 0.1 per second per second would take 14 s; the animation is over in 7.
  IntroWorld s([](IntroWorld& w) { w.intro->grafittiStart = 0.1f; });
  ASSERT_TRUE(s.step_until([&] { return s.over(); }));
  const float left = s.slice();
  EXPECT_GT(left, 5);
  EXPECT_LT(left, 10);
  s.w.step(120);
  EXPECT_FLOAT_EQ(s.slice(), left);
  EXPECT_FLOAT_EQ(s.revealSpeed(), 0);
}

TEST(PlayerIntro, NegativeOrZeroWaitsEndOnTheNextFrame) {
  // Mist before the reveal, and a second camera move shorter than the 0.35 s hand-back lead.
  IntroWorld s([](IntroWorld& w) {
    w.intro->grafittiParticles = {0.5f, 1};
    w.intro->grafittiCamAnim = {1, 0.2f, 0};
  });
  fr::ParticleSystem& mist = *s.object("Intro/SprayCan/Nozzle").get_component<fr::ParticleSystem>();
  ASSERT_TRUE(s.step_until([&] { return s.fading(); }, 4));
  EXPECT_FALSE(mist.is_emitting());
  s.w.step();
  EXPECT_TRUE(mist.is_emitting());

  // The camera is handed back one frame after the second move is ordered, 1 s into spraying.
  IntroWorld c([](IntroWorld& w) { w.intro->grafittiCamAnim = {1, 0.2f, 0}; });
  ASSERT_TRUE(c.step_until([&] { return !c.pc->controlable; }, 1));
  const uint64_t spraying = c.world().time().frame_count;
  ASSERT_TRUE(c.step_until([&] { return c.cam->contraollable; }, 2));
  EXPECT_EQ(c.world().time().frame_count, spraying + 61);
}

TEST(PlayerIntro, TheCameraComesBackFacingTheFinalViewWithASignedPitchAndTheNearestYaw) {
  // The final view looks 10 degrees up (its angles read back as 350) and 30 degrees round; the
  // camera's own yaw has gone twice round.
  IntroWorld s([](IntroWorld& w) {
    w.object("Intro/SprayPoints/CamEnd").transform().set_rotation(fr::euler(-10, 30, 0));
    w.cam->yaw = 720;
  });
  ASSERT_NEAR(s.object("Intro/SprayPoints/CamEnd").transform().euler_angles().x, 350, 1e-3f);
  ASSERT_TRUE(s.step_until([&] { return s.cam->contraollable && s.over(); }));
  EXPECT_NEAR(s.cam->pitch, -10, 1e-3f);
  EXPECT_NEAR(s.cam->yaw, 750, 1e-3f);
  s.w.step(60);  // the rig settles on that view instead of swinging round or down
  const fr::Vec3 e = s.cam->transform().euler_angles();
  EXPECT_NEAR(fr::delta_angle(e.x, -10), 0, 0.5f);
  EXPECT_NEAR(fr::delta_angle(e.y, 30), 0, 0.5f);
}

TEST(PlayerIntro, ATapOrAKeySkipsToTheEndAsTheOpeningWouldLeaveIt) {
  struct Case {
    const char* name;
    std::function<void(fr::Input&)> press;
  };
  const Case cases[] = {
      {"key", [](fr::Input& in) { in.press_key("Space"); }},
      {"tap",
       [](fr::Input& in) {
         in.touch_event(3, fr::TouchPhase::began, {900, 500});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IntroWorld s;
    fr::GameObject& can = s.object("Intro/SprayCan");
    fr::GameObject& holder = s.object("CameraRig/IntroHolder");
    ASSERT_TRUE(s.step_until([&] { return s.fading(); }, 4));  // spraying, the camera flying
    s.w.feed(c.press);
    s.w.step();
    EXPECT_TRUE(s.over());
    EXPECT_TRUE(s.pc->controlable);
    EXPECT_TRUE(s.cam->contraollable);
    EXPECT_FALSE(s.cam->cineMode);
    EXPECT_EQ(holder.transform().parent(), &s.object("CameraRig").transform());
    EXPECT_EQ(holder.transform().local_position(), fr::Vec3(0, 0, 0));
    EXPECT_EQ(can.transform().parent(), nullptr);
    EXPECT_FALSE(can.get_component<fr::Rigidbody>()->is_kinematic());
    EXPECT_FALSE(can.get_component_in_children<fr::ParticleSystem>()->is_emitting());
    EXPECT_FLOAT_EQ(s.slice(), 0.001f);
    EXPECT_EQ(s.intro_state(), "Null");
    EXPECT_TRUE(s.object("HUD/PlayerControls").active_self());
    // Nothing of the opening comes back later.
    s.w.step(600);
    EXPECT_TRUE(s.pc->controlable);
    EXPECT_EQ(holder.transform().parent(), &s.object("CameraRig").transform());
  }
}

// On a phone (or once a finger has touched the screen) the emote stick is one of the player's
// controls: the intro hides it with them and shows it again at the hand-over.
TEST(PlayerIntro, TheEmoteStickHidesWithThePlayersControls) {
  IntroWorld s([](IntroWorld& w) { w.world().app().mobile = true; });
  const fr::GameObject& stick = s.object("HUD").get_component<HUDControl>()->emoteStick->object();
  EXPECT_TRUE(stick.active_in_hierarchy());
  ASSERT_TRUE(s.step_until([&] { return !s.pc->controlable; }, 1));
  for (int frame = 0; !s.over() && frame < 1200; ++frame) {
    ASSERT_FALSE(stick.active_in_hierarchy()) << "shown over the intro at frame " << frame;
    s.w.step();
  }
  ASSERT_TRUE(s.over());
  EXPECT_TRUE(stick.active_in_hierarchy());
}

// Where the screen's camera stands and looks, seen from the player.
struct CameraView {
  fr::Vec3 offset;
  fr::Quat turn;
};

CameraView ViewOf(IntroWorld& s) {
  const fr::Transform& eye = s.world().main_camera()->transform();
  return {eye.position() - s.pc->transform().position(), eye.rotation()};
}

// A skip at any moment of the opening puts the camera holder back on the rig and keeps it
// there (its timed mover would otherwise carry it on to the end of its move), and leaves the
// same view as the whole opening does: the camera behind the player at the wall, facing along
// the final view.
TEST(PlayerIntro, ASkipAtAnyMomentLeavesTheHolderOnTheRigAndTheViewOfTheWholeOpening) {
  constexpr int kTenSeconds = 600;
  IntroWorld whole;
  ASSERT_TRUE(whole.step_until([&] { return whole.over(); }));
  whole.w.step(kTenSeconds);
  const CameraView reference = ViewOf(whole);

  // The camera is handed back 0.35 s before its second move ends, 0.2 s and a frame after start.
  const fr::Vec3 moves = whole.intro->grafittiCamAnim;
  const float handBack = 0.2f + kDt + moves.x + moves.y - 0.35f;
  const struct {
    const char* name;
    float at;
    bool cameraFree;    // takes the player's look input
    bool holderFlying;  // off the rig
  } cases[] = {{"before the spraying", 0.1f, true, false},
               {"first move", 1, false, true},
               {"first move, later", 2, false, true},
               {"second move", 4, false, true},
               {"6 s, the camera handed back", 6, true, true},
               {"the hand-back's first frame", handBack + kDt, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IntroWorld s;
    fr::Transform& holder = s.object("CameraRig/IntroHolder").transform();
    ASSERT_TRUE(s.step_until([&] { return s.world().time().time >= c.at; }, c.at + 1));
    ASSERT_FALSE(s.over());
    ASSERT_EQ(s.cam->contraollable, c.cameraFree);
    ASSERT_EQ(holder.parent() == nullptr, c.holderFlying);
    s.w.feed([](fr::Input& in) { in.press_key("Escape"); });
    float worstOffset = 0, worstTurn = 0;
    for (int frame = 0; frame <= kTenSeconds; ++frame) {
      s.w.step();
      ASSERT_EQ(holder.parent(), &s.object("CameraRig").transform()) << "frame " << frame;
      worstOffset = std::max(worstOffset, fr::length(holder.local_position()));
      worstTurn = std::max(worstTurn, fr::angle(holder.local_rotation(), fr::Quat(1, 0, 0, 0)));
    }
    EXPECT_TRUE(s.over());
    EXPECT_LT(worstOffset, 1e-5f) << "the holder left the rig";
    EXPECT_LT(worstTurn, 1e-3f) << "the holder turned on the rig";
    const CameraView view = ViewOf(s);
    EXPECT_LT(fr::distance(view.offset, reference.offset), 0.02f);
    EXPECT_LT(fr::angle(view.turn, reference.turn), 0.2f);
    EXPECT_NEAR(fr::distance(s.pc->transform().position(),
                             s.object("Intro/SprayPoints/Spot").transform().position()),
                0, 0.2f)
        << "the player is at the wall, as the opening leaves it";
  }
}

TEST(PlayerIntro, StartedWithoutTheOpeningThePlayerHasControlAndThePictureIsUp) {
  IntroWorld s([](IntroWorld& w) { w.world().app().skip_intro = true; });
  fr::LogCapture log;
  s.w.step(30);
  EXPECT_TRUE(s.over());
  EXPECT_TRUE(s.pc->controlable);
  EXPECT_TRUE(s.cam->contraollable);
  EXPECT_EQ(s.intro_state(), "Null");
  EXPECT_FLOAT_EQ(s.slice(), 0.001f);
  EXPECT_FALSE(s.object("Intro/SprayCan").active_self());
  EXPECT_NEAR(fr::distance(s.pc->transform().position(), fr::Vec3(0, 0, 0)), 0, 0.05f);
  EXPECT_TRUE(log.contains("Plane Sequence Time: "));  // the plane is on its way
}

// Just the intro behaviour, its shadow-only object and its plane.
const char* kBare = R"({"objects": [
  {"name": "Intro", "components": [{"type": "PlayerIntro", "shadowEq": "Shade",
    "spray_pos": ["P", "P", "P", "P", "P"], "plane": "Plane", "planeDestination": "Dest"}]},
  {"name": "P"}, {"name": "Shade"},
  {"name": "Plane", "position": [-100, 50, 0], "components": [{"type": "MoveObjectInTime"}]},
  {"name": "Dest", "position": [100, 60, 0], "rotation": [0, 90, 0]}
]})";

TEST(PlayerIntro, TheShadowOnlyObjectShowsExactlyWhenShadowsAreOn) {
  const int levels[] = {-1, 0, 1, 2, 3, 4};  // -1: no stored level
  for (int level : levels) {
    SCOPED_TRACE(level);
    fr::test::TestWorld w;
    if (level >= 0) w->settings().set("shadow", level);
    w.load(kBare);
    w.step();
    EXPECT_EQ(w->find_path("Shade")->active_self(), level > 0);
  }
}

TEST(PlayerIntro, ThePlaneFliesOnceBetween10And100SecondsAfterControlReturns) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    fr::test::TestWorld w(seed);
    fr::LogCapture log;
    w.load(kBare);  // started without an opening: control returns at the first frame
    fr::GameObject& plane = *w->find_path("Plane");
    const float dt = 0.05f;
    w.step(1, dt);
    EXPECT_FALSE(plane.active_self());
    std::string line;
    for (const fr::LogCapture::Line& l : log.lines()) {
      if (l.level == fr::LogLevel::info && l.text.rfind("Plane Sequence Time: ", 0) == 0)
        line = l.text;
    }
    ASSERT_FALSE(line.empty());
    const float flight = std::strtof(line.c_str() + 21, nullptr);
    EXPECT_GE(flight, 5);
    EXPECT_LE(flight, 10);

    double shown = -1, hidden = -1;
    for (int i = 0; i < static_cast<int>(125 / dt) && hidden < 0; ++i) {
      w.step(1, dt);
      const double now = w->time().time;
      if (shown < 0 && plane.active_self()) shown = now;
      if (shown >= 0 && !plane.active_self()) hidden = now;
    }
    ASSERT_GE(shown, 0);
    EXPECT_GE(shown, 10 - dt);
    EXPECT_LE(shown, 100 + 2 * dt);
    ASSERT_GE(hidden, 0);
    EXPECT_NEAR(hidden - shown, 0.5 + flight + 0.1, 2 * dt);
    EXPECT_NEAR(fr::distance(plane.transform().position(), fr::Vec3(100, 60, 0)), 0, 0.02f);
    EXPECT_NEAR(plane.transform().euler_angles().y, 90, 0.1f);
  }
}

TEST(PlayerIntro, FewerThanFiveReferencePointsIsALoadError) {
  fr::test::TestWorld w;
  try {
    w.load(R"({"objects": [{"name": "Intro", "components": [{"type": "PlayerIntro",
      "spray_pos": ["P", "P"]}]}, {"name": "P"}]})",
           "intro.json");
    ADD_FAILURE() << "loaded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("intro.json: Intro: PlayerIntro: spray_pos"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace game

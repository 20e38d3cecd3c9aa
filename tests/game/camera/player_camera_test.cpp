/*
 * Drives the following camera through whole frames of a small world and checks where it looks,
 * where it stands and what it writes to the field of view, bars, fader and camera animation. Scene
 * builds one JSON scene that every test loads, and CameraFixture finds the parts in it and reads
 * the camera's internal state by field name. Input comes from a callback run at the start of each
 * frame, so a test sets the callback first and then steps. Look input counts only after an opening
 * glide, which is why many tests run for a second before they act. Tests that loop over cases
 * build a new world for each, so that nothing smoothed carries over.
 */
#include "game/camera/player_camera.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/camera/player_camera_fix.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "tests/game/camera/camera_test_support.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using fr::test::field;
using fr::test::kDt;

// The fixture's feeder: feeds input at the start of every frame, after the frame has opened the
// input (mouse movement, touch deltas and key presses only last one frame).
using Feeder = fr::test::InputFeeder;

// Hands out the feeder service the test world already has rather than making one. It has a single
// every_frame callback, so assigning a new one replaces the old, and nullptr stops the input.
Feeder& AddFeeder(fr::World& world) {
  return *world.find_service<Feeder>();
}

// Walks the player's character mover at a fixed velocity.
struct Walker : fr::Behaviour {
  // In world units per second: update scales it by the frame's delta_time. The move goes through
  // the character mover, so the camera tests can have a moving player although the
  // PlayerController is disabled.
  fr::Vec3 velocity{0, 0, 0};
  void update() override {
    if (auto* mover = get_component<fr::CharacterController>()) {
      mover->move(velocity * world().time().delta_time);
    }
  }
};

// The player's animation states the camera looks at: "Sprint" on layer 0, "Parkour" on layer 1.
constexpr const char* kPlayerStates = R"({"layers": [
  {"name": "Base", "default": "Idle", "states": [
    {"name": "Idle", "loop": true}, {"name": "Sprint", "tag": "Sprint", "loop": true}]},
  {"name": "Action", "default": "Null", "states": [
    {"name": "Null", "tag": "Null"}, {"name": "Climb_1", "tag": "Parkour", "loop": true}]}
]})";

// In each offset x is to the rig's right, y is up and z is the distance back from the target. No
// two are equal and all the z values differ, so comparing currentOffset with one of them tells
// exactly which situation the camera chose.
const fr::Vec3 kNormal{0.5f, 1.6f, 2};
const fr::Vec3 kRun{0.3f, 1.5f, 2.6f};
const fr::Vec3 kParkour{0, 1.9f, 2.4f};
const fr::Vec3 kAim{0.8f, 1.6f, 1};
const fr::Vec3 kDrone{0, 0.4f, 1.5f};

// std::to_string writes six decimals, which is enough for these offsets to read back as the same
// floats. The tests compare offsets with EXPECT_EQ and depend on that.
std::string Json(fr::Vec3 v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// The player (a PlayerController that never runs, holding the flags the camera reads, with its
// mover and animator), a drone, the HUD pieces and the rig: root with the camera and the clip
// protection, the pivot with the camera's animator, the rendering camera below it.
std::string Scene(const std::string& camera_fields) {
  // camera_fields is spliced in behind the last field of PlayerCamera, so it must be empty or
  // start with a comma. Tests also use it to give a field a second time, such as currentOffset,
  // and count on the later value winning. The fader starts at alpha 0.5, neither clear nor opaque,
  // so a set-up that left it alone would show.
  return R"({"objects": [
    {"name": "Player", "tag": "Player", "layer": "Player", "components": [
      {"type": "CharacterController", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8},
      {"type": "Animator"},
      {"type": "PlayerController", "enabled": false}]},
    {"name": "Drone", "tag": "Drone", "position": [6, 3, 0]},
    {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
      {"name": "UpperBar", "components": [{"type": "UiRect", "anchorMin": [0, 1],
        "anchorMax": [1, 1], "anchoredPosition": [0, 30], "sizeDelta": [0, 60]}]},
      {"name": "DownBar", "components": [{"type": "UiRect", "anchorMin": [0, 0],
        "anchorMax": [1, 0], "anchoredPosition": [0, -30], "sizeDelta": [0, 60]}]},
      {"name": "Fader", "components": [{"type": "UiRect"}, {"type": "CanvasGroup",
        "alpha": 0.5}]}]},
    {"name": "CameraRig", "position": [0, 4, -8], "components": [
      {"type": "PlayerCamera", "target": "Player", "clipLayer": ["Default", "Obstacle"],
       "currentOffset": )" +
         Json(kNormal) + R"(, "normalOffset": )" + Json(kNormal) + R"(, "runOffset": )" +
         Json(kRun) + R"(, "parkourOffset": )" + Json(kParkour) + R"(, "aimOffset": )" +
         Json(kAim) + R"(, "droneOffset": )" + Json(kDrone) + R"(,
       "upperBar": "HUD/UpperBar", "downBar": "HUD/DownBar", "fader": "HUD/Fader",
       "drone": "Drone")" +
         camera_fields + R"(},
      {"type": "PlayerCameraFix", "m_Cam": "CameraRig/Pivot/Main Camera",
       "m_Pivot": "CameraRig/Pivot", "m_OriginalDist": 2, "mask": ["Default", "Obstacle"]}],
     "children": [{"name": "Pivot", "components": [
        {"type": "Animator", "controller": "anim/camera_rig.json"}], "children": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [
          {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3}, {"type": "Bloom"}]}]}]}
  ]})";
}

// The pointers below refer to objects owned by the world w and stay null until Load has run. Tests
// that build their own worlds use the fixture only for the type registration in SetUp.
struct CameraFixture : ::testing::Test {
  fr::test::TestWorld w;
  PlayerCamera* camera = nullptr;
  PlayerCameraFix* fix = nullptr;
  PlayerController* player = nullptr;
  fr::Animator* playerAnim = nullptr;
  fr::Animator* camAnim = nullptr;
  fr::Camera* view = nullptr;
  fr::GameObject* rig = nullptr;
  Feeder* feeder = nullptr;

  // The types must be known before a scene names them. Loading is not done here because some tests
  // first have to change the world, for example to make it mobile.
  void SetUp() override { camera_test::register_types(); }

  // Loads the scene; the first frame (set-up) is left to the test.
  void Load(const std::string& camera_fields = "") {
    w.load(Scene(camera_fields));
    rig = w->find("CameraRig");
    camera = rig->get_component<PlayerCamera>();
    fix = rig->get_component<PlayerCameraFix>();
    fr::GameObject* p = w->find("Player");
    player = p->get_component<PlayerController>();
    playerAnim = p->get_component<fr::Animator>();
    // The scene's player Animator names no controller, so the states are given to it here, before
    // any frame runs and before a test can call play on it.
    playerAnim->set_controller(&w->animation().load_controller("test/player.json", kPlayerStates));
    camAnim = w->find("Pivot")->get_component<fr::Animator>();
    view = w->find("Main Camera")->get_component<fr::Camera>();
    feeder = &AddFeeder(*w);
  }
  // Loads and runs past the opening glide, after which input is taken.
  void Settle(const std::string& camera_fields = "") {
    // Whatever the set-up should see, such as app().mobile, has to be set before this call, since
    // it runs the first frames.
    Load(camera_fields);
    w.run_for(1);
    // The tests take startSmooth above 25 as the sign that the glide is over and look input
    // counts.
    ASSERT_GT(startSmooth(), 25);
  }

  // These readers fetch the value anew at each call, so a test that compares two frames has to
  // keep the earlier value itself. The names are strings: renaming a member of the camera means
  // changing them here too.
  float startSmooth() { return field<float>(*camera, "startSmooth"); }
  float fovOffset() { return field<float>(*camera, "fov"); }
  float smooth2() { return field<float>(*camera, "smooth2"); }
  fr::Vec3 smoothOffset() { return field<fr::Vec3>(*camera, "smoothOffset"); }
  fr::Vec3 currentRotation() { return field<fr::Vec3>(*camera, "currentRotation"); }
  fr::GameObject* currentTarget() {
    return field<fr::Ref<fr::GameObject>>(*camera, "currentTarget").get();
  }
  fr::CanvasGroup* fader() { return w->find("Fader")->get_component<fr::CanvasGroup>(); }
  fr::Vec2 bar(const char* name) {
    return w->find(name)->get_component<fr::UiRect>()->anchored_position;
  }
  // Goes on feeding the same movement until the callback is replaced. Ten pixels make one axis
  // unit and one unit turns ten degrees, so a pixel is a degree: {10, 0} adds 10 to yaw in each
  // frame. Moving the mouse up lowers pitch.
  void MouseEveryFrame(fr::Vec2 pixels) {
    feeder->every_frame = [pixels](fr::Input& in) { in.add_mouse_delta(pixels); };
  }
};

bool Near(fr::Vec3 a, fr::Vec3 b, float eps = 1e-4f) {
  return fr::length(a - b) < eps;
}

// --- set-up ------------------------------------------------------------------------------------

TEST_F(CameraFixture, FindsItsPartsWhenFirstEnabled) {
  // The scene switches control off, and the check at the end shows that set-up switches it on
  // again. A test that wants it off must therefore clear the flag after the first frame.
  Load(R"(, "contraollable": false)");
  w.step();
  EXPECT_EQ(field<fr::Ref<fr::Camera>>(*camera, "cam").get(), view);
  EXPECT_EQ(field<fr::Ref<PlayerCameraFix>>(*camera, "fix").get(), fix);
  EXPECT_EQ(field<fr::Ref<fr::Animator>>(*camera, "camAnim").get(), camAnim);
  EXPECT_EQ(currentTarget(), w->find("Player"));
  EXPECT_TRUE(camera->contraollable);
}

// The stored value is inverted: 0 means on and 1 means off. A setting that was never stored
// behaves like 0, so bloom is on by default.
TEST_F(CameraFixture, BloomIsOnExactlyWhenTheStoredSettingReadsZero) {
  struct Case {
    const char* name;
    bool stored;
    int value;
    bool on;
  };
  for (const Case& c : {Case{"never set", false, 0, true}, Case{"on", true, 0, true},
                        Case{"off", true, 1, false}}) {
    SCOPED_TRACE(c.name);
    fr::test::TestWorld world;
    // Stored before the first frame, because the single step below is all the time the camera gets
    // to read it.
    if (c.stored) world->settings().set("bloom", c.value);
    world.load(Scene(""));
    world.step();
    EXPECT_EQ(world->find("Main Camera")->get_component<fr::Bloom>()->enabled(), c.on);
  }
}

TEST_F(CameraFixture, TheFaderStartsOpaqueOnlyWithStartFade) {
  for (bool startFade : {true, false}) {
    SCOPED_TRACE(startFade);
    fr::test::TestWorld world;
    world.load(Scene(startFade ? R"(, "startFade": true)" : ""));
    world.step();
    // Set in the set-up, then the first late call lets it fade out towards clear.
    const float alpha = world->find("Fader")->get_component<fr::CanvasGroup>()->alpha;
    // One blend step at rate 4 goes from 1 towards 0: 1 + (0 - 1) * 4 * kDt. Without startFade the
    // alpha is already 0 and the same step leaves it there.
    EXPECT_NEAR(alpha, startFade ? 1 - 4 * kDt : 0, 1e-5);
  }
}

// --- look input --------------------------------------------------------------------------------

TEST_F(CameraFixture, OnlyTouchesRightOfTheMiddleColumnTurnTheCamera) {
  // Each finger's movement is worth half a degree of yaw per pixel across and 1/2.5 degree of
  // pitch per pixel down the y axis, with the sign reversed. The left-half drags end before x =
  // 640 (600 + 5 * 5 = 625), so these cases do not say what happens to a touch that crosses the
  // middle.
  struct Case {
    const char* name;
    fr::Vec2 start;
    fr::Vec2 step;  // movement per frame
    bool turns;
  };
  // The test screen is 1280 wide: the middle column is x = 640.
  const Case cases[] = {
      {"left half, dragging", {100, 300}, {20, 10}, false},
      {"left half, dragging towards the middle", {600, 300}, {5, 10}, false},
      {"exactly on the middle column", {640, 300}, {0, 10}, false},
      {"one pixel right of the middle", {641, 300}, {0, 10}, true},
      {"right half, dragging", {1000, 300}, {20, 10}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fr::test::TestWorld world;
    world->app().mobile = true;
    world.load(Scene(""));
    auto* cam = world->find("CameraRig")->get_component<PlayerCamera>();
    auto& f = AddFeeder(*world);
    // Runs out the opening glide, during which every case would read as not turning.
    world.run_for(1);
    ASSERT_EQ(world->input().screen_size().x, 1280);
    int frame = 0;
    f.every_frame = [&](fr::Input& in) {
      in.touch_event(3, frame == 0 ? fr::TouchPhase::began : fr::TouchPhase::moved,
                     c.start + c.step * static_cast<float>(frame));
      ++frame;
    };
    world.step(6);  // a touch begins, then moves five times
    // The frame in which the touch begins has no movement, so six frames give five steps. For the
    // step {20, 10} that is 5 * 20 * 0.5 = 50 degrees of yaw and 5 * 10 / -2.5 = -20 of pitch,
    // which is still inside the pitch limits.
    EXPECT_FLOAT_EQ(cam->yaw, c.turns ? 5 * c.step.x * 0.5f : 0);
    EXPECT_FLOAT_EQ(cam->pitch, c.turns ? 5 * c.step.y / -2.5f : 0);
  }
}

TEST_F(CameraFixture, TwoFingersOnTheRightHalfBothTurnIt) {
  w->app().mobile = true;
  Settle();
  int frame = 0;
  feeder->every_frame = [&](fr::Input& in) {
    const auto phase = frame == 0 ? fr::TouchPhase::began : fr::TouchPhase::moved;
    const float f = static_cast<float>(frame);
    in.touch_event(1, phase, fr::Vec2(900 + 10 * f, 200));
    in.touch_event(2, phase, fr::Vec2(1100 + 30 * f, 500 - 5 * f));
    // Travels from x = 300 to 500, always in the left half. If it counted, it would add 4 * 50 *
    // 0.5 = 100 degrees to the yaw expected below.
    in.touch_event(4, phase, fr::Vec2(300 + 50 * f, 500));  // the joystick's thumb
    ++frame;
  };
  w.step(5);
  // The movements of both fingers add up: 4 * (10 + 30) * 0.5 = 80 degrees. Only the second finger
  // moves along y, giving a pitch of 4 * -5 / -2.5 = 8.
  EXPECT_FLOAT_EQ(camera->yaw, 4 * (10 + 30) * 0.5f);
  EXPECT_FLOAT_EQ(camera->pitch, 4 * -5 / -2.5f);
}

TEST_F(CameraFixture, MouseTurnsTheCameraOnDesktopOnly) {
  for (bool mobile : {false, true}) {
    SCOPED_TRACE(mobile);
    fr::test::TestWorld world;
    world->app().mobile = mobile;
    world.load(Scene(""));
    auto* cam = world->find("CameraRig")->get_component<PlayerCamera>();
    auto& f = AddFeeder(*world);
    world.run_for(1);
    f.every_frame = [](fr::Input& in) { in.add_mouse_delta(fr::Vec2(30, 10)); };  // axes 3 and 1
    world.step(3);
    // Three frames of axis 3 at ten degrees a unit make 90. The pitch reaches -30, short of the
    // limit at -40, so the clamp does not hide a wrong factor.
    EXPECT_FLOAT_EQ(cam->yaw, mobile ? 0 : 3 * 3 * 10.0f);
    EXPECT_FLOAT_EQ(cam->pitch, mobile ? 0 : 3 * -1 * 10.0f);
  }
}

TEST_F(CameraFixture, TouchesDoNotTurnTheCameraOnDesktop) {
  Settle();
  int frame = 0;
  feeder->every_frame = [&](fr::Input& in) {
    // The finger starts at x = 900, in the half that does turn the camera on mobile, so it is the
    // platform alone that makes it ignored here.
    in.touch_event(1, frame == 0 ? fr::TouchPhase::began : fr::TouchPhase::moved,
                   fr::Vec2(900 + 10.0f * static_cast<float>(frame), 200));
    ++frame;
  };
  w.step(5);
  EXPECT_EQ(camera->yaw, 0);
}

TEST_F(CameraFixture, PitchStaysWithinItsLimitsWhateverTheInput) {
  Settle();
  MouseEveryFrame({0, 400});  // up: pitch goes down by 400 degrees a frame
  w.step(3);
  EXPECT_FLOAT_EQ(camera->pitch, -40);
  w.run_for(2);
  EXPECT_NEAR(currentRotation().x, -40, 1e-2);
  // A negative pitch looks up: at -40 degrees the forward vector rises by sin(40), about 0.643.
  EXPECT_NEAR(fr::dot(rig->transform().forward(), fr::vec3::up), std::sin(40 * fr::kDeg2Rad), 1e-3);
  MouseEveryFrame({0, -10000});
  w.step();
  EXPECT_FLOAT_EQ(camera->pitch, 85);
  // The mouse keeps pushing during this loop. It checks that the smoothed rotation, on its long
  // way from -40 to 85, does not overshoot the limits that hold for the pitch it follows.
  for (int i = 0; i < 120; ++i) {
    w.step();
    ASSERT_GE(currentRotation().x, -40.01f);
    ASSERT_LE(currentRotation().x, 85.01f);
  }
  EXPECT_NEAR(currentRotation().x, 85, 1e-2);
}

TEST_F(CameraFixture, YawIsNeverWrapped) {
  Settle();
  MouseEveryFrame({100, 0});  // 100 degrees a frame
  w.step(20);
  EXPECT_FLOAT_EQ(camera->yaw, 2000);
  // With the input stopped, the smoothed rotation can catch up with a yaw that no longer moves.
  feeder->every_frame = nullptr;
  w.run_for(3);
  EXPECT_NEAR(currentRotation().y, 2000, 1e-2);
  // 2000 = 5 x 360 + 200
  EXPECT_NEAR(rig->transform().euler_angles().y, 200, 1e-2);
  // Turning back goes back the way it came, not the short way round.
  MouseEveryFrame({-100, 0});
  w.step(2);
  // 1800 is 5 x 360, a heading of 0. From a heading of 200 the short way there would be 160
  // degrees upwards, past 2000. The smoothed yaw has to lie between 1800 and 2000 instead, which
  // shows that it unwinds.
  EXPECT_FLOAT_EQ(camera->yaw, 1800);
  EXPECT_GT(currentRotation().y, 1800);
  EXPECT_LT(currentRotation().y, 2000);
}

TEST_F(CameraFixture, InputIsIgnoredWhileDeadGlidingOrNotControllable) {
  enum class Why { dead, glide, not_controllable };
  for (Why why : {Why::dead, Why::glide, Why::not_controllable}) {
    SCOPED_TRACE(static_cast<int>(why));
    fr::test::TestWorld world;
    world.load(Scene(""));
    auto* cam = world->find("CameraRig")->get_component<PlayerCamera>();
    auto& f = AddFeeder(*world);
    fr::GameObject* p = world->find("Player");
    // The glide case starts from the first frame, while the others wait until input would count,
    // so that only the flag set next can be what blocks it.
    if (why != Why::glide) world.run_for(1);
    if (why == Why::dead) p->get_component<PlayerController>()->isDead = true;
    if (why == Why::not_controllable) cam->contraollable = false;
    cam->yaw = 90;  // where earlier input left it
    cam->pitch = 10;
    f.every_frame = [](fr::Input& in) { in.add_mouse_delta(fr::Vec2(50, 50)); };
    p->transform().set_position(fr::Vec3(3, 0, 5));
    // Twelve frames are few enough to stay inside the glide. The check before each step proves
    // that the frame about to run still starts in it.
    for (int i = 0; i < 12; ++i) {
      if (why == Why::glide) {
        ASSERT_LE(field<float>(*cam, "startSmooth"), 25);
      }
      world.step();
    }
    EXPECT_EQ(cam->yaw, 90);
    EXPECT_EQ(cam->pitch, 10);
    // The mouse is still being fed, so the dead and uncontrollable cases have to ignore it for two
    // more seconds while the smoothing settles.
    world.run_for(2);
    if (why == Why::glide) {
      ASSERT_GT(field<float>(*cam, "startSmooth"), 25);
      EXPECT_NE(cam->yaw, 90);  // the glide is over: the mouse turns it now
      continue;
    }
    // The rig still turns towards the last pitch and yaw and follows the player.
    EXPECT_EQ(cam->yaw, 90);
    const fr::Transform& t = world->find("CameraRig")->transform();
    EXPECT_NEAR(field<fr::Vec3>(*cam, "currentRotation").y, 90, 1e-2);
    EXPECT_NEAR(field<fr::Vec3>(*cam, "currentRotation").x, 10, 1e-2);
    // The expected place is worked out from the rig's own axes: back from the player by o.z, right
    // by o.x, up by o.y, then 0.3 forward along the view. The blended offset is used, as that is
    // what places the rig.
    const fr::Vec3 o = field<fr::Vec3>(*cam, "smoothOffset");
    const fr::Vec3 wanted = fr::Vec3(3, 0, 5) - t.forward() * o.z + t.right() * o.x +
                            fr::vec3::up * o.y + t.forward() * 0.3f;
    EXPECT_TRUE(Near(t.position(), wanted, 1e-3f));
  }
}

TEST_F(CameraFixture, SetYawPitchTurnsTheRigAtOnceAndSmoothsOnFromWhereItWas) {
  Settle();
  // The call writes the rig's rotation directly but leaves the smoothed rotation where it was. The
  // next frame therefore turns the rig back near its old direction and eases to the new one from
  // there.
  camera->SetYawPitch(120, 30);
  EXPECT_EQ(camera->yaw, 120);
  EXPECT_EQ(camera->pitch, 30);
  EXPECT_NEAR(fr::angle(rig->transform().rotation(), fr::euler(30, 120, 0)), 0, 1e-3);
  w.step();
  // The smoothing went on from the old rotation, not from the one just set.
  EXPECT_GT(fr::angle(rig->transform().rotation(), fr::euler(30, 120, 0)), 20);
  w.run_for(2);
  EXPECT_NEAR(fr::angle(rig->transform().rotation(), fr::euler(30, 120, 0)), 0, 1e-2);
}

// --- cursor ------------------------------------------------------------------------------------

TEST_F(CameraFixture, NumberKeyOneLocksAndFreesTheCursorOnDesktop) {
  Settle();
  fr::Input& in = w->input();
  ASSERT_FALSE(in.cursor_locked);
  feeder->every_frame = [](fr::Input& i) { i.press_key("Alpha1"); };
  w.step();
  // Cleared after one frame because a press repeated in the next would toggle the cursor again.
  // The further step shows that the state holds without the key.
  feeder->every_frame = nullptr;
  w.step();
  EXPECT_TRUE(in.cursor_locked);
  EXPECT_FALSE(in.cursor_visible);
  EXPECT_TRUE(camera->lockCursor);
  feeder->every_frame = [](fr::Input& i) { i.press_key("Alpha1"); };
  w.step();
  feeder->every_frame = nullptr;
  w.step();
  EXPECT_FALSE(in.cursor_locked);
  EXPECT_TRUE(in.cursor_visible);
  EXPECT_FALSE(camera->lockCursor);
}

TEST_F(CameraFixture, NumberKeyOneDoesNothingOnMobile) {
  w->app().mobile = true;
  Settle();
  feeder->every_frame = [](fr::Input& i) { i.press_key("Alpha1"); };
  w.step(2);
  EXPECT_FALSE(w->input().cursor_locked);
  EXPECT_FALSE(camera->lockCursor);
}

TEST_F(CameraFixture, LockCursorAtStartLocksAndHidesIt) {
  Load(R"(, "lockCursor": true)");
  // One frame without Settle: the lock has to come from set-up, not from a later key press.
  w.step();
  EXPECT_TRUE(w->input().cursor_locked);
  EXPECT_FALSE(w->input().cursor_visible);
  EXPECT_TRUE(camera->lockCursor);
}

// --- offsets and field of view -----------------------------------------------------------------

TEST_F(CameraFixture, OffsetFollowsWalkingSprintingAndParkourAndBack) {
  Settle();
  EXPECT_EQ(camera->currentOffset, kNormal);
  // States are played directly on the animator, and the camera notices them in the next frame. A
  // switch to the run or normal offset also sets the blend rate smooth2 back to 0, so that each
  // new blend starts gently.
  playerAnim->play("Sprint", 0);
  w.step();
  EXPECT_EQ(camera->currentOffset, kRun);
  EXPECT_EQ(fovOffset(), -5);
  EXPECT_EQ(smooth2(), 0);
  playerAnim->play("Climb_1", 1);
  w.step();
  EXPECT_EQ(camera->currentOffset, kParkour);
  EXPECT_EQ(fovOffset(), -12);
  EXPECT_GT(smooth2(), 0);  // the parkour switch keeps the blend rate
  playerAnim->play("Null", 1);
  // Layer 0 is still in Sprint, so the end of parkour leads to the run offset and not to the
  // normal one.
  w.step();
  EXPECT_EQ(camera->currentOffset, kRun);
  playerAnim->play("Idle", 0);
  w.step();
  EXPECT_EQ(camera->currentOffset, kNormal);
  EXPECT_EQ(fovOffset(), -10);
  EXPECT_EQ(smooth2(), 0);
}

TEST_F(CameraFixture, StartingToSprintDuringParkourKeepsTheParkourOffset) {
  Settle();
  playerAnim->play("Climb_1", 1);
  w.step();
  ASSERT_EQ(camera->currentOffset, kParkour);
  playerAnim->play("Sprint", 0);
  // Several frames, so that a sprint taking over later than the first frame would be caught as
  // well.
  w.step(10);
  EXPECT_EQ(camera->currentOffset, kParkour);
  EXPECT_EQ(fovOffset(), -12);
}

TEST_F(CameraFixture, ReleasingAimWhileSprintingLandsOnTheRunOffset) {
  Settle();
  player->aiming = true;
  playerAnim->play("Sprint", 0);
  w.step();
  // Aiming wins over the sprint that is playing at the same time.
  EXPECT_EQ(camera->currentOffset, kAim);
  EXPECT_EQ(fovOffset(), 0);
  // Gives the blend rate time to grow away from 0, so that the 0 expected after the release shows
  // a real reset.
  w.step(30);
  player->aiming = false;
  w.step();
  EXPECT_EQ(camera->currentOffset, kRun);
  EXPECT_EQ(fovOffset(), -5);
  EXPECT_EQ(smooth2(), 0);
}

TEST_F(CameraFixture, SmoothOffsetBlendsTowardsTheChosenOneAndFeedsTheClipProtection) {
  Load();
  // The rig starts at the offset it keeps, so that the first picture is the settled one.
  w.step();
  EXPECT_EQ(smoothOffset(), kNormal);
  EXPECT_FLOAT_EQ(fix->m_OriginalDist, kNormal.z);
  w.run_for(1);
  playerAnim->play("Sprint", 0);
  w.step();  // the switch comes after this frame's blend
  EXPECT_EQ(camera->currentOffset, kRun);
  EXPECT_FLOAT_EQ(smoothOffset().z, kNormal.z);
  for (int i = 0; i < 60; ++i) {
    // The protection gets the blend as it stood before this frame's offset manager moved it.
    const float before = smoothOffset().z;
    w.step();
    // The distance handed to the protection is one frame behind the blend. The two checks after it
    // require the blend to move in every frame and to stay short of its goal, going from 2 towards
    // 2.6.
    ASSERT_FLOAT_EQ(fix->m_OriginalDist, before);
    ASSERT_GT(smoothOffset().z, before);
    ASSERT_LT(smoothOffset().z, kRun.z);
  }
  w.run_for(3);
  EXPECT_TRUE(Near(smoothOffset(), kRun, 1e-3f));
  EXPECT_FLOAT_EQ(fix->m_OriginalDist, kRun.z);
}

TEST_F(CameraFixture, OffsetsBlendInRealTime) {
  Settle();
  // A time scale of 0 stops scaled time, so a blend that used delta_time would not move at all.
  w->time().time_scale = 0;
  playerAnim->play("Sprint", 0);
  w.run_for(3);
  EXPECT_EQ(camera->currentOffset, kRun);
  EXPECT_TRUE(Near(smoothOffset(), kRun, 1e-3f));
}

TEST_F(CameraFixture, FieldOfViewTargetsOfEachSituation) {
  struct Case {
    const char* name;
    const char* layer0;
    const char* layer1;
    bool aiming;
    float speed;
    float fov;
  };
  // The expected angle is 55 plus the situation's offset plus a share for speed. Normal is 55 - 10
  // = 45, sprint 55 - 5 = 50, parkour 55 - 12 = 43 and aim 55 + 0. Moving at 1 m/s adds 2, but 2.5
  // m/s adds only 3, so the share does not grow in proportion.
  const Case cases[] = {
      {"normal", "Idle", "Null", false, 0, 45},
      {"sprint", "Sprint", "Null", false, 0, 50},
      {"parkour", "Idle", "Climb_1", false, 0, 43},
      {"aim", "Idle", "Null", true, 0, 55},
      {"walking at 1 m/s", "Idle", "Null", false, 1, 47},
      {"running at 2.5 m/s", "Sprint", "Null", false, 2.5f, 53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fr::test::TestWorld world;
    // Starting away from the normal offset, so that even the normal case makes a switch.
    world.load(Scene(R"(, "currentOffset": [0, 0, 0])"));
    fr::GameObject* p = world->find("Player");
    auto* anim = p->get_component<fr::Animator>();
    anim->set_controller(&world->animation().load_controller("test/player.json", kPlayerStates));
    p->get_component<PlayerController>()->aiming = c.aiming;
    p->add_component<Walker>().velocity = fr::Vec3(c.speed, 0, 0);
    anim->play(c.layer0, 0);
    anim->play(c.layer1, 1);
    world.run_for(12);
    EXPECT_NEAR(world->find("Main Camera")->get_component<fr::Camera>()->field_of_view, c.fov,
                1e-2);
  }
}

TEST_F(CameraFixture, FieldOfViewAimsAtFiftyFiveBeforeTheFirstSwitch) {
  // The scene starts at the normal offset, so no switch takes place and the offset of -10 that
  // comes with one is not applied. This is why the angle settles at 55 and not at 45.
  Load();
  w.run_for(12);
  EXPECT_EQ(fovOffset(), 0);
  EXPECT_NEAR(view->field_of_view, 55, 1e-2);
}

// --- the drone ---------------------------------------------------------------------------------

TEST_F(CameraFixture, FollowingTheDroneGlidesThereAndIgnoresInputUntilTheGlideIsOver) {
  Settle();
  MouseEveryFrame({10, 0});
  w.step();
  const float yawBefore = camera->yaw;
  camera->isDrone = true;
  w.step();  // this frame's input still counts; the switch happens at its end
  EXPECT_EQ(currentTarget(), w->find("Drone"));
  // A change of target starts the glide again from 1, and input is ignored until the value has
  // passed 25.
  EXPECT_EQ(startSmooth(), 1);
  EXPECT_EQ(camera->currentOffset, kDrone);
  EXPECT_EQ(fovOffset(), -10);
  float yaw = camera->yaw;
  EXPECT_EQ(yaw, yawBefore + 10);
  int glideFrames = 0;
  const fr::Vec3 drone = w->find("Drone")->transform().position();
  float lastDistance = fr::distance(rig->transform().position(), drone);
  // The checks inside skip the frame that takes startSmooth past 25, as the glide no longer covers
  // it. The limit of 600 frames ends the test if the glide never finishes.
  while (startSmooth() <= 25) {
    w.step();
    ++glideFrames;
    ASSERT_LT(glideFrames, 600);
    if (startSmooth() <= 25) {
      EXPECT_EQ(camera->yaw, yaw);
      const float d = fr::distance(rig->transform().position(), drone);
      // The rig must come nearer in each frame of the glide; the small allowance is for rounding.
      EXPECT_LT(d, lastDistance + 1e-4f);
      lastDistance = d;
    }
  }
  EXPECT_GT(glideFrames, 5);
  // One frame more, so that a whole frame with the glide already over has taken the mouse
  // movement.
  w.step();
  EXPECT_GT(camera->yaw, yaw);
  // Back to the player: the same glide again.
  camera->isDrone = false;
  w.step();
  EXPECT_EQ(currentTarget(), w->find("Player"));
  EXPECT_EQ(startSmooth(), 1);
  EXPECT_EQ(camera->currentOffset, kNormal);
}

TEST_F(CameraFixture, DroneModeWithoutADroneKeepsFollowingThePlayer) {
  Settle();
  // Without a target to switch to, the flag must have no effect: no new glide, no drone offset and
  // no drone layer on the camera's animator.
  camera->drone = nullptr;
  camera->isDrone = true;
  w.step(10);
  EXPECT_EQ(currentTarget(), w->find("Player"));
  EXPECT_EQ(camera->currentOffset, kNormal);
  EXPECT_GT(startSmooth(), 25);
  w.run_for(1);
  EXPECT_NEAR(camAnim->layer_weight(1), 0, 1e-4);
}

TEST_F(CameraFixture, DroneLookLayerAndSticksDriveTheCameraAnimation) {
  Settle();
  camera->isDrone = true;
  // The two axes get opposite signs, so mixing up x and y would fail the checks below.
  w->input().set_virtual_axis("Horizontal", 1);
  w->input().set_virtual_axis("Vertical", -1);
  w.run_for(3);
  EXPECT_NEAR(camAnim->layer_weight(1), 1, 1e-3);
  EXPECT_NEAR(camAnim->get_float("x"), 1, 1e-2);
  EXPECT_NEAR(camAnim->get_float("y"), -1, 1e-2);
  camera->isDrone = false;
  w.run_for(3);
  EXPECT_NEAR(camAnim->layer_weight(1), 0, 1e-3);
}

TEST_F(CameraFixture, ActionCamBlendsTheSecondCameraLayerIn) {
  Settle();
  EXPECT_NEAR(camAnim->layer_weight(2), 0, 1e-4);
  camera->actionCam = true;
  w.step();
  // The first blend step from 0 towards a full weight of 0.65 at rate 4.
  EXPECT_NEAR(camAnim->layer_weight(2), 0.65f * 4 * kDt, 1e-4);
  w.run_for(3);
  EXPECT_NEAR(camAnim->layer_weight(2), 0.65f, 1e-3);
  camera->actionCam = false;
  w.run_for(3);
  EXPECT_NEAR(camAnim->layer_weight(2), 0, 1e-3);
}

// --- bars and fader ----------------------------------------------------------------------------

TEST_F(CameraFixture, FadeScreenAboveNineSnapsInTheSameFrame) {
  Settle();
  // Speeds above 9 write the alpha inside the call, so it is right before any frame runs. The
  // interactable and raycast flags are checked only after a step.
  camera->FadeScreen(true, 10);
  EXPECT_EQ(fader()->alpha, 1);
  w.step();
  EXPECT_EQ(fader()->alpha, 1);
  EXPECT_TRUE(fader()->interactable);
  EXPECT_TRUE(fader()->blocks_raycasts);
  camera->FadeScreen(false, 10);
  EXPECT_EQ(fader()->alpha, 0);
  w.step();
  EXPECT_EQ(fader()->alpha, 0);
  EXPECT_FALSE(fader()->interactable);
  EXPECT_FALSE(fader()->blocks_raycasts);
}

TEST_F(CameraFixture, FadeScreenAtNineFadesOverSeveralFrames) {
  Settle();
  ASSERT_EQ(fader()->alpha, 0);
  camera->FadeScreen(true, 9);
  EXPECT_EQ(fader()->alpha, 0);
  w.step();
  // At exactly 9 the call leaves the alpha alone and each frame covers 9 * kDt of what is left. At
  // sixty frames a second, for example, that is 0.15 after one frame and about 0.56 after five,
  // inside the bounds below.
  EXPECT_NEAR(fader()->alpha, 9 * kDt, 1e-5);
  EXPECT_TRUE(fader()->blocks_raycasts);
  w.step(4);
  EXPECT_GT(fader()->alpha, 0.4f);
  EXPECT_LT(fader()->alpha, 0.9f);
  w.run_for(2);
  EXPECT_NEAR(fader()->alpha, 1, 1e-3);
}

TEST_F(CameraFixture, CinematicBarsSlideToTheirShownAndHiddenPositions) {
  Settle();
  EXPECT_EQ(bar("UpperBar"), fr::Vec2(0, 30));  // without a speed they stay
  EXPECT_EQ(bar("DownBar"), fr::Vec2(0, -30));
  camera->CinematicMode(true, 6);
  w.step();
  // One blend step from the hidden place at 30 towards the shown one at -18. The lower bar mirrors
  // it, from -30 to 18.
  EXPECT_NEAR(bar("UpperBar").y, 30 + (-18 - 30) * 6 * kDt, 1e-4);
  w.run_for(3);
  EXPECT_NEAR(bar("UpperBar").y, -18, 1e-3);
  EXPECT_NEAR(bar("DownBar").y, 18, 1e-3);
  EXPECT_EQ(bar("UpperBar").x, 0);
  EXPECT_TRUE(camera->cineMode);
  camera->CinematicMode(false, 6);
  w.run_for(3);
  EXPECT_NEAR(bar("UpperBar").y, 30, 1e-3);
  EXPECT_NEAR(bar("DownBar").y, -30, 1e-3);
}

// --- placement ---------------------------------------------------------------------------------

struct ClipCase {
  const char* name;
  std::string obstacle;  // objects added to the scene
  float rig_z;           // where the rig ends up along z (it looks along +z from behind)
  bool pulled;           // rig_z is then the face of the wall that pulls it in
};

TEST_F(CameraFixture, AWallBetweenTheHeadAndTheDesiredSpotPullsTheRigToIt) {
  // Straight behind the player at head height, 3 back: the desired spot is (0, 1.75, -3).
  const ClipCase cases[] = {
      {"open space", "", -3 + 0.3f, false},
      {"wall 1.5 behind", R"({"name": "Wall", "position": [0, 2, -2], "components": [
         {"type": "BoxCollider", "size": [6, 4, 1]}]})",
       -1.5f, true},
      {"low wall well below the head line", R"({"name": "Wall", "position": [0, 0.65, -2],
         "components": [{"type": "BoxCollider", "size": [6, 1.3, 1]}]})",
       -3 + 0.3f, false},
      {"wall on a layer the rig ignores", R"({"name": "Wall", "layer": "Prop",
         "position": [0, 2, -2], "components": [{"type": "BoxCollider", "size": [6, 4, 1]}]})",
       -3 + 0.3f, false},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    fr::test::TestWorld world;
    // Both offsets are given, and equal, so the camera neither switches nor blends and the rig's
    // final place depends on the obstacle alone.
    const std::string offset = R"(, "currentOffset": [0, 1.75, 3], "normalOffset": [0, 1.75, 3])";
    world.load(Scene(offset));
    if (!c.obstacle.empty()) world.load(R"({"objects": [)" + c.obstacle + "]}");
    world.run_for(3);
    const fr::Vec3 at = world->find("CameraRig")->transform().position();
    if (!c.pulled) {
      EXPECT_TRUE(Near(at, fr::Vec3(0, 1.75f, c.rig_z), 1e-3f));
      continue;
    }
    // In front of the wall by as much as the camera's near plane reaches, and a little more.
    const auto* cam = world->find("Main Camera")->get_component<fr::Camera>();
    // Measured after the run, because the camera has by then changed its field of view from the
    // scene's 60 and the size of the near plane depends on it.
    const auto nearPlane = camera_test::NearPlane(*cam, camera_test::Aspect(*world));
    const float reach = fr::distance(nearPlane[0], nearPlane[4]);
    // Passing at.z back in leaves only x and y to be compared: the pull must move the rig straight
    // along the line. The depth is checked by the next two lines.
    EXPECT_TRUE(Near(at, fr::Vec3(0, 1.75f, at.z), 1e-3f));
    EXPECT_GE(at.z - c.rig_z, reach);
    EXPECT_LT(at.z - c.rig_z, reach + 0.05f);
  }
}

TEST_F(CameraFixture, TheDroneIsFollowedFromItsOwnOriginNotFromHeadHeight) {
  Settle();
  // A wall just above the drone's height between it and the rig's spot behind it: a line from
  // 1.75 above the drone would meet it, the line from the drone itself passes under it.
  w.load(R"({"objects": [{"name": "Shelf", "position": [6, 4.2, -0.8], "components": [
    {"type": "BoxCollider", "size": [4, 1, 0.4]}]}]})");
  // With yaw 0 the spot behind the drone is (6, 3.4, -1.5), and the shelf fills y 3.7 to 4.7
  // between z -1 and -0.6. The line from the drone at y 3 is at about 3.27 by z = -1 and passes
  // below. One from y 4.75 would be at about 4.21 by z = -0.6 and hit.
  camera->isDrone = true;
  w.run_for(4);
  const fr::Transform& t = rig->transform();
  const fr::Vec3 o = smoothOffset();
  const fr::Vec3 wanted = fr::Vec3(6, 3, 0) - t.forward() * o.z + t.right() * o.x +
                          fr::vec3::up * o.y + t.forward() * 0.3f;
  EXPECT_TRUE(Near(t.position(), wanted, 1e-3f));
}

}  // namespace
}  // namespace game

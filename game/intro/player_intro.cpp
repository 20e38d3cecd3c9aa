#include "game/intro/player_intro.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "game/camera/player_camera.h"
#include "game/player/move_object_in_time.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/sound.h"
#include "platform/world.h"

namespace game {
namespace {

constexpr char kSlice[] = "_SliceAmount";
// How fast the cover over the opening's first frames fades from the first shot (the fader's own
// rate).
constexpr float kUncoverSpeed = 4;

// The shortest text that reads back as the same float.
std::string FloatText(float v) {
  char buffer[32];
#ifdef __EMSCRIPTEN__
  // The browser build's C++ library has no floating-point to_chars: the fewest digits that read
  // back as v.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buffer, nullptr) == v) break;
  }
  return buffer;
#else
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : std::to_string(v);
#endif
}

}  // namespace

void PlayerIntro::declare(fr::Fields<PlayerIntro>& f) {
  f.state("pc", &PlayerIntro::pc);
  f.state("anim", &PlayerIntro::anim);
  f.state("lastParent", &PlayerIntro::lastParent);
  f.field("ActionLayer", &PlayerIntro::ActionLayer);
  f.field("MovableCam", &PlayerIntro::MovableCam);
  f.field("playerControlCanvas", &PlayerIntro::playerControlCanvas);
  f.field("playHud", &PlayerIntro::playHud);
  f.field("shadowEq", &PlayerIntro::shadowEq);
  f.field("spray", &PlayerIntro::spray);
  f.field("spray_pos", &PlayerIntro::spray_pos);
  f.field("grafitti", &PlayerIntro::grafitti);
  f.field("grafittiStart", &PlayerIntro::grafittiStart);
  f.field("grafittiParticles", &PlayerIntro::grafittiParticles);
  f.field("grafittiCamAnim", &PlayerIntro::grafittiCamAnim);
  f.field("shakeSound", &PlayerIntro::shakeSound);
  f.state("grafittiFade", &PlayerIntro::grafittiFade);
  f.state("grafittiTemp", &PlayerIntro::grafittiTemp);
  f.field("fileName", &PlayerIntro::fileName);
  f.field("defaultGrafitti", &PlayerIntro::defaultGrafitti);
  f.field("plane", &PlayerIntro::plane);
  f.field("planeDestination", &PlayerIntro::planeDestination);
  f.field("planeTime", &PlayerIntro::planeTime);
  f.state("introOver", &PlayerIntro::introOver);
  f.state("camHandedBack", &PlayerIntro::camHandedBack);
  f.state("covered", &PlayerIntro::covered);
}

std::string PlayerIntro::validate() const {
  if (spray_pos.size() < 5)
    return "spray_pos: needs five reference points, has " + std::to_string(spray_pos.size());
  // The intro's moments, in seconds.
  return fr::first_problem({fr::range_problem("grafittiStart", grafittiStart, 0, 3600),
                            fr::range_problem("grafittiParticles", grafittiParticles, 0, 3600),
                            fr::range_problem("grafittiCamAnim", grafittiCamAnim, 0, 3600),
                            fr::range_problem("planeTime", planeTime, 0, 3600)});
}

void PlayerIntro::start() {
  fr::World& w = world();
  pc.reset(w.find_component<PlayerController>());
  anim.reset(pc ? pc->get_component<fr::Animator>() : nullptr);

  if (!w.app().skips_intro()) {
    introRoutine = start_routine(DoGrafittiIntro());
    // Free play is not shown before the opening takes over.
    ShowPlayHud(false);
  }
  start_routine(loadGrafitti());

  if (MovableCam) {
    fr::Transform* parent = MovableCam->transform().parent();
    lastParent.reset(parent ? &parent->object() : nullptr);
  }
  if (plane) plane->object().set_active(false);
  if (shadowEq) shadowEq->set_active(w.settings().get("shadow") != 0);

  if (w.app().skips_intro()) {
    // Started as if the opening had been seen: the picture is on the wall.
    if (grafitti) grafitti->set_float(kSlice, 0.001f);
    HandOver();
  }
}

void PlayerIntro::update() {
  const float dt = world().time().delta_time;
  if (grafittiFade) {
    grafittiTemp = fr::move_towards(grafittiTemp, 100, grafittiStart * dt);
    if (grafitti) {
      grafitti->set_float(kSlice,
                          fr::move_towards(grafitti->get_float(kSlice), 0.001f, grafittiTemp * dt));
    }
  } else {
    grafittiTemp = 0;
  }
  // After every start, so that the camera has set its fader up.
  if (!covered && Playing()) Cover();
  if (!introOver && routine_running(introRoutine) && SkipPressed()) Skip();
}

void PlayerIntro::ShowPlayHud(bool show) {
  if (playerControlCanvas) playerControlCanvas->set_active(show);
  for (const fr::Ref<fr::GameObject>& o : playHud) {
    if (o) o->set_active(show);
  }
}

void PlayerIntro::Cover() {
  covered = true;
  if (PlayerCamera* cam = Camera()) cam->FadeScreen(true, 10);
}

void PlayerIntro::Uncover() {
  if (PlayerCamera* cam = Camera()) cam->FadeScreen(false, kUncoverSpeed);
}

fr::Routine PlayerIntro::DoGrafittiIntro() {
  co_await fr::end_of_frame();
  if (shakeSound) shakeSound->play();
  co_await fr::wait_seconds(0.2f);

  camRoutine = start_routine(DoGrafittiCamAnim());
  Uncover();
  if (pc) pc->controlable = false;
  ShowPlayHud(false);
  if (PlayerCamera* cam = Camera()) {
    cam->contraollable = false;
    cam->actionCam = true;
    cam->CinematicMode(true, 6);
  }
  // The player stays drawn for the close-up: the figure's shader takes a transparency of 100
  // (SetCull(false)) as invisible, which would leave the can spraying on its own.
  if (anim) anim->play("Grafitti");
  if (grafitti) grafitti->set_float(kSlice, 10);
  PlaceSprayer();
  if (spray) spray->set_active(true);
  co_await fr::wait_seconds(grafittiStart);

  grafittiFade = true;
  co_await fr::wait_seconds(grafittiParticles.x - grafittiStart);

  if (spray) {
    sprayParticles.reset(spray->get_component_in_children<fr::ParticleSystem>());
    spraySound.reset(spray->get_component_in_children<fr::AudioSource>());
  }
  if (sprayParticles) sprayParticles->play();
  if (spraySound) spraySound->play();
  co_await fr::wait_seconds(grafittiParticles.y);

  if (sprayParticles) sprayParticles->stop();
  if (spraySound) spraySound->stop();
  co_await fr::wait_until(
      [this] { return !anim || anim->current_state(ActionLayer).is_name("Turn180"); });

  DropSpray();
  co_await fr::wait_until(
      [this] { return !anim || anim->current_state(ActionLayer).is_name("Null"); });

  HandOver();
}

fr::Routine PlayerIntro::DoGrafittiCamAnim() {
  fr::Transform* holder = MovableCam ? &MovableCam->transform() : nullptr;
  MoveObjectInTime* mover = MovableCam ? MovableCam->get_component<MoveObjectInTime>() : nullptr;
  if (holder) {
    // Detached so that its parent's movement does not carry it off the path between the reference
    // points.
    holder->set_parent(nullptr, true);
    if (fr::Transform* from = SprayPos(2)) holder->set_pose(from->position(), from->rotation());
    if (mover && SprayPos(3)) mover->SetPositionAndRotaion(*SprayPos(3), grafittiCamAnim.x);
  }
  co_await fr::wait_seconds(grafittiCamAnim.x);

  if (mover && SprayPos(4)) mover->SetPositionAndRotaion(*SprayPos(4), grafittiCamAnim.y);
  // Control of the camera returns 0.35 seconds before the second move is due to end: with y at 2,
  // that is 1.65 seconds into it. The holder is put back only after the remainder.
  co_await fr::wait_seconds(grafittiCamAnim.y - 0.35f);

  EndCamAnim();
  co_await fr::wait_seconds(0.35f);

  ReattachHolder();
}

void PlayerIntro::ReattachHolder() {
  if (!MovableCam) return;
  // The holder's mover would otherwise go on carrying it to the move's end, wherever the rig is.
  if (auto* mover = MovableCam->get_component<MoveObjectInTime>()) mover->Stop();
  MovableCam->transform().set_parent(lastParent ? &lastParent->transform() : nullptr, true);
  MovableCam->transform().set_local_pose(fr::Vec3(0, 0, 0), fr::euler(0, 0, 0));
}

void PlayerIntro::PlaceSprayer() {
  fr::Transform* spot = SprayPos(0);
  if (!pc || !spot) return;
  pc->transform().set_position(spot->position());
  pc->transform().set_rotation(spot->rotation());
}

void PlayerIntro::EndCamAnim() {
  camHandedBack = true;
  PlayerCamera* cam = Camera();
  fr::Transform* view = SprayPos(4);
  if (!cam) return;
  if (view) {
    // Read back, the angles lie in [0, 360): a view pitched 10 degrees up reads 350, which the
    // pitch clamp would turn into looking straight down. Pitch goes in as a signed angle and the
    // yaw as the turn nearest the camera's current one, so it does not spin round.
    const fr::Vec3 e = view->euler_angles();
    cam->SetYawPitch(cam->yaw + fr::delta_angle(cam->yaw, e.y), fr::delta_angle(0, e.x));
    cam->transform().set_position(view->position());
  }
  cam->contraollable = true;
  cam->actionCam = false;
  cam->CinematicMode(false, 6);
}

void PlayerIntro::DropSpray() {
  if (!spray) return;
  // Having no parent is also the sign by which Skip() knows that the can has already been dropped.
  spray->transform().set_parent(nullptr, true);
  if (fr::Rigidbody* body = spray->get_component<fr::Rigidbody>()) {
    // Hands the can over to physics; until then it follows the object that holds it.
    body->set_kinematic(false);
    const fr::Vec3 right = MovableCam ? MovableCam->transform().right() : fr::vec3::right;
    body->add_velocity_change(right * 1.5f);
  }
}

void PlayerIntro::HandOver() {
  introOver = true;
  if (pc) {
    pc->controlable = true;
    pc->SetCull(true);
  }
  grafittiFade = false;
  ShowPlayHud(true);
  if (PlayerCamera* cam = Camera()) cam->cineMode = false;
  start_routine(PlaneSequence());
}

void PlayerIntro::Skip() {
  stop_routine(introRoutine);
  // The camera routine starts with the spraying.
  const bool spraying = static_cast<bool>(camRoutine);
  stop_routine(camRoutine);
  if (shakeSound) shakeSound->stop();
  if (sprayParticles) sprayParticles->stop();
  if (spraySound) spraySound->stop();
  // Whatever the opening has not done yet, done now: the player at the wall, the camera on the
  // final view and its holder back under the rig.
  if (!spraying) PlaceSprayer();
  if (!camHandedBack) EndCamAnim();
  ReattachHolder();
  // Still held: the can falls where the player stands.
  if (spray && spray->active_self() && spray->transform().parent()) DropSpray();
  if (anim && !anim->current_state(ActionLayer).is_name("Null")) anim->play("Null", ActionLayer);
  if (grafitti) grafitti->set_float(kSlice, 0.001f);
  Uncover();
  HandOver();
}

bool PlayerIntro::SkipPressed() const {
  const fr::Input& in = world().input();
  if (in.any_key_down() || in.mouse_button_down(0)) return true;
  for (const fr::Touch& t : in.touches()) {
    if (t.phase == fr::TouchPhase::began) return true;
  }
  return false;
}

fr::Routine PlayerIntro::PlaneSequence() {
  fr::Random& random = world().random();
  // This is the length of the flight, not the wait before it, which is drawn separately between 10
  // and 100 seconds.
  const float t = random.range(planeTime.x, planeTime.y);
  fr::log_info("Plane Sequence Time: " + FloatText(t));
  co_await fr::wait_seconds(random.range(10.0f, 100.0f));

  if (plane) plane->object().set_active(true);
  co_await fr::wait_seconds(0.5f);

  if (plane && planeDestination) plane->SetPositionAndRotaion(planeDestination->transform(), t, t);
  // The extra 0.1 seconds lets the flight finish before the plane is hidden.
  co_await fr::wait_seconds(t + 0.1f);

  if (plane) plane->object().set_active(false);
}

fr::Routine PlayerIntro::loadGrafitti() {
  co_await fr::end_of_frame();
  co_await fr::wait_seconds(0.2f);

  const std::string folder = world().app().persistent_data_path;
  const std::vector<std::string> found = fr::list_files(folder, "*.png*");
  fileName = folder;
  if (!grafitti) co_return;
  if (found.empty()) {
    grafitti->set_main_texture(defaultGrafitti);
    co_return;
  }
  fileName = found.front();

  // Read and decoded off the frame (a large picture takes a while); the built-in picture shows
  // until it is ready.
  grafitti->set_main_texture(defaultGrafitti);
  fr::ImageLimits limits;
  limits.max_side = fr::Texture::kMaxImageSize;
  limits.scale_to_fit = true;
  fr::TextureLoad load(fileName, limits);
  if (!world().app().loads_in_background) load.wait();
  if (!load.ready()) co_await fr::wait_until([&load] { return load.ready(); });

  std::shared_ptr<fr::Texture> picture = load.texture();
  if (!picture) {
    // The wall never shows garbage: a copy of the built-in picture stands in.
    fr::log_warning("graffiti picture \"" + fileName + "\" not used: " + load.error());
    picture = fr::Texture::create(8, 8);
    if (defaultGrafitti && defaultGrafitti->width() > 0) {
      picture->set_pixels(defaultGrafitti->width(), defaultGrafitti->height(),
                          defaultGrafitti->pixels());
    }
  }
  grafitti->set_main_texture(std::move(picture));
}

// Looked up afresh on each call and null when the scene has no such camera, so callers test the
// result.
PlayerCamera* PlayerIntro::Camera() const {
  return world().find_component<PlayerCamera>();
}

fr::Transform* PlayerIntro::SprayPos(size_t index) const {
  // An index past the end and an empty entry both give null, and the callers then leave that step
  // out.
  if (index >= spray_pos.size() || !spray_pos[index]) return nullptr;
  return &spray_pos[index]->transform();
}

}  // namespace game

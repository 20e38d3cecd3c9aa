#include "game/camera/player_camera.h"

#include "game/camera/near_plane.h"
#include "game/camera/player_camera_fix.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {

namespace {

// Offsets that differ by less than this count as the same offset.
bool Same(fr::Vec3 a, fr::Vec3 b) {
  // The limit is on the squared length, so it equals a distance of 0.00001.
  return fr::sqr_length(a - b) < 1e-10f;
}

// How much farther than the near plane's reach the rig keeps from walls.
constexpr float kRigRoom = 0.02f;
// Walls the rig slides along on its way out from the player's head, at most.
constexpr int kSlides = 3;
// Below this share of the rig's way back that lies along a wall (the sine of about 17 degrees
// off straight away from it), the slide along the wall fades out.
constexpr float kSlideFade = 0.3f;
// How far ahead the clip protection looks along the rig's turn, and at most how far round. The
// camera's easing inwards lags a steady approach by twice its smooth time; looking farther ahead
// than that lets it come in at its own pace before a wall would catch it.
constexpr float kLookAhead = 0.25f;
constexpr float kMaxLookAheadTurn = 90;

}  // namespace

void PlayerCamera::declare(fr::Fields<PlayerCamera>& f) {
  f.field("lockCursor", &PlayerCamera::lockCursor);
  f.field("contraollable", &PlayerCamera::contraollable);
  f.field("mouseSensitivity", &PlayerCamera::mouseSensitivity);
  f.field("target", &PlayerCamera::target);
  f.field("pitchMinMax", &PlayerCamera::pitchMinMax);
  f.field("actionCam", &PlayerCamera::actionCam);
  f.field("rotationSmoothTime", &PlayerCamera::rotationSmoothTime);
  f.state("rotationSmoothVelocity", &PlayerCamera::rotationSmoothVelocity);
  f.state("currentRotation", &PlayerCamera::currentRotation);
  f.state("fix", &PlayerCamera::fix);
  f.state("currentTarget", &PlayerCamera::currentTarget);
  f.field("clipLayer", &PlayerCamera::clipLayer);
  f.field("currentOffset", &PlayerCamera::currentOffset);
  f.state("smoothOffset", &PlayerCamera::smoothOffset);
  f.field("normalOffset", &PlayerCamera::normalOffset);
  f.field("runOffset", &PlayerCamera::runOffset);
  f.field("parkourOffset", &PlayerCamera::parkourOffset);
  f.field("aimOffset", &PlayerCamera::aimOffset);
  f.field("yaw", &PlayerCamera::yaw);
  f.field("pitch", &PlayerCamera::pitch);
  f.state("smooth2", &PlayerCamera::smooth2);
  f.state("fov", &PlayerCamera::fov);
  f.state("startSmooth", &PlayerCamera::startSmooth);
  f.state("cam", &PlayerCamera::cam);
  f.state("camAnim", &PlayerCamera::camAnim);
  f.field("cineMode", &PlayerCamera::cineMode);
  f.state("cineSpeed", &PlayerCamera::cineSpeed);
  f.field("upperBar", &PlayerCamera::upperBar);
  f.field("downBar", &PlayerCamera::downBar);
  f.field("startFade", &PlayerCamera::startFade);
  f.field("fader", &PlayerCamera::fader);
  f.field("fadeSpeed", &PlayerCamera::fadeSpeed);
  f.state("fading", &PlayerCamera::fading);
  f.field("isDrone", &PlayerCamera::isDrone);
  f.field("drone", &PlayerCamera::drone);
  f.field("droneOffset", &PlayerCamera::droneOffset);
  f.method("FadeScreen", &PlayerCamera::FadeScreen)
      .method("CinematicMode", &PlayerCamera::CinematicMode);
}

void PlayerCamera::start() {
  fr::Input& input = world().input();
  if (lockCursor) {
    input.cursor_locked = true;
    input.cursor_visible = false;
  }

  cam = object().get_component_in_children<fr::Camera>();
  fix = get_component<PlayerCameraFix>();
  currentTarget = target ? &target->object() : nullptr;
  if (fr::GameObject* mainCamera = world().main_camera()) {
    if (fr::Transform* parent = mainCamera->transform().parent()) {
      camAnim = parent->object().get_component<fr::Animator>();
    }
  }

  contraollable = true;
  if (fader) fader->alpha = startFade ? 1.0f : 0.0f;
  fading = false;

  // The first picture is the settled one: the rig starts at the offset it keeps, turned as it
  // will be and where it will rest behind the target, instead of gliding in from where the scene
  // put it and from inside the player.
  smoothOffset = currentOffset;
  currentRotation = fr::Vec3(fr::clamp(pitch, pitchMinMax.x, pitchMinMax.y), yaw, 0);
  transform().set_euler_angles(currentRotation);
  if (target && currentTarget) transform().set_position(clipPos(transform().rotation()));

  // The menu stores 0 for "bloom on", and a player who never opened it reads 0 as well.
  if (cam) {
    if (fr::Bloom* bloom = cam->object().get_component<fr::Bloom>()) {
      bloom->set_enabled(world().settings().get("bloom") == 0);
    }
  }
}

void PlayerCamera::update() {
  if (!world().app().is_mobile() && world().input().key_down("Alpha1")) LockCursor(!lockCursor);
}

void PlayerCamera::LockCursor(bool isLocked) {
  fr::Input& input = world().input();
  input.cursor_visible = !isLocked;
  input.cursor_locked = isLocked;
  lockCursor = !lockCursor;
}

// The order is yaw, then pitch, while the Euler vector takes pitch first.
void PlayerCamera::SetYawPitch(float y, float x) {
  yaw = y;
  pitch = x;
  transform().set_euler_angles(fr::Vec3(x, y, 0));
}

void PlayerCamera::CinematicMode(bool enable, float speed) {
  cineMode = enable;
  cineSpeed = speed;
}

void PlayerCamera::FadeScreen(bool fade, float speed) {
  fading = fade;
  fadeSpeed = speed;
  // Speeds above 9 jump straight to the end value; slower ones leave the work to late_update.
  if (speed > 9 && fader) fader->alpha = fade ? 1.0f : 0.0f;
}

void PlayerCamera::late_update() {
  if (!target) return;
  if (!currentTarget) currentTarget = &target->object();  // the drone went away
  const fr::Time& time = world().time();
  const float dt = time.delta_time;
  fr::Input& input = world().input();
  fr::Transform& rig = transform();

  if (!target->isDead && startSmooth > 25 && contraollable) {
    if (world().app().is_mobile()) {
      const int half = static_cast<int>(input.screen_size().x) / 2;
      for (const fr::Touch& touch : input.touches()) {
        if (touch.position.x > static_cast<float>(half)) {
          pitch += touch.delta.y / -2.5f;
          yaw += touch.delta.x * 0.5f;
        }
      }
    } else {
      yaw += input.axis("Mouse X") * mouseSensitivity;
      pitch -= input.axis("Mouse Y") * mouseSensitivity;
    }
  }

  pitch = fr::clamp(pitch, pitchMinMax.x, pitchMinMax.y);

  currentRotation = fr::smooth_damp(currentRotation, fr::Vec3(pitch, yaw, 0),
                                    rotationSmoothVelocity, rotationSmoothTime, dt);
  rig.set_euler_angles(currentRotation);

  if (startSmooth > 25) {
    rig.set_position(clipPos(rig.rotation()));
  } else {
    startSmooth = fr::lerp(startSmooth, 30.0f, dt * 4);
    rig.set_position(fr::lerp(rig.position(), clipPos(rig.rotation()), startSmooth * dt));
  }

  if (fix) {
    fix->m_OriginalDist = smoothOffset.z;
    LookAhead();
  }

  const float barStep = cineSpeed * dt;
  if (upperBar) {
    upperBar->anchored_position = fr::lerp(upperBar->anchored_position,
                                           cineMode ? fr::Vec2(0, -18) : fr::Vec2(0, 30), barStep);
  }
  if (downBar) {
    downBar->anchored_position = fr::lerp(downBar->anchored_position,
                                          cineMode ? fr::Vec2(0, 18) : fr::Vec2(0, -30), barStep);
  }

  if (fader) {
    fader->alpha = fr::lerp(fader->alpha, fading ? 1.0f : 0.0f, fadeSpeed * dt);
    fader->interactable = fading;
    fader->blocks_raycasts = fading;
  }

  OffsetManager();
}

void PlayerCamera::LookAhead() {
  fr::Vec3 turn = rotationSmoothVelocity * kLookAhead;
  turn.x = fr::clamp(turn.x, -kMaxLookAheadTurn, kMaxLookAheadTurn);
  turn.y = fr::clamp(turn.y, -kMaxLookAheadTurn, kMaxLookAheadTurn);
  fr::Vec3 ahead = currentRotation + turn;
  ahead.x = fr::clamp(ahead.x, pitchMinMax.x, pitchMinMax.y);
  ahead.z = 0;
  const fr::Quat rotation = fr::euler(ahead);
  fix->lookAhead = true;
  fix->aheadRig = clipPos(rotation);
  fix->aheadForward = fr::rotate(rotation, fr::vec3::forward);
}

fr::Vec3 PlayerCamera::clipPos(fr::Quat rotation) {
  const fr::Vec3 forward = fr::rotate(rotation, fr::vec3::forward);
  const fr::Vec3 right = fr::rotate(rotation, fr::vec3::right);
  const float nearClip = cam ? cam->near_clip_plane : 0.0f;
  const fr::Vec3 origin = currentTarget->transform().position();
  const bool followsPlayer = currentTarget == &target->object();
  const fr::Vec3 from = origin + fr::vec3::up * (followsPlayer ? 1.75f : 0.0f);
  const fr::Vec3 desired =
      origin - forward * smoothOffset.z + right * smoothOffset.x + fr::vec3::up * smoothOffset.y;

  fr::Physics& physics = world().physics();
  // The rig is where the clip protection probes from, so it keeps a little more room from walls
  // than the camera's near plane reaches (a rig on a wall's face lets the near plane into it),
  // and slides back along the walls it meets on its way out. Only a start already that close to
  // something that a lower start does not clear (a wall at the player's back) falls back to the
  // thin line.
  const float room = cam ? NearPlaneHalfDiagonal(*cam, ScreenAspect(world())) + kRigRoom : 0.0f;
  if (room > 0) {
    // Under a ceiling just over the head the way out starts a little lower, where it fits.
    for (const float drop : {0.0f, 0.5f * room, room}) {
      const fr::Vec3 start = from - fr::vec3::up * drop;
      if (!physics.check_sphere(start, room, clipLayer))
        return SlideOut(start, desired + forward * nearClip, -forward, room);
    }
  }

  fr::RaycastHit hit;
  const bool blocked = physics.linecast(from, desired, hit, clipLayer);
  const fr::Vec3 point = blocked ? hit.point : desired;
  return point + forward * nearClip;
}

fr::Vec3 PlayerCamera::SlideOut(fr::Vec3 from, fr::Vec3 to, fr::Vec3 back, float radius) {
  fr::Physics& physics = world().physics();
  fr::Vec3 at = from;
  fr::Vec3 move = to - from;
  fr::Vec3 lastNormal{0, 0, 0};
  for (int i = 0; i < kSlides; ++i) {
    const float length = fr::length(move);
    if (length < 1e-4f) break;
    const fr::Vec3 dir = move / length;
    fr::RaycastHit hit;
    if (!physics.sphere_cast(at, radius, dir, hit, length, clipLayer)) return at + move;
    // Stop a hair short: a sphere that starts touching a wall does not see it any more.
    const float travel = std::max(hit.distance - kRigRoom * 0.25f, 0.0f);
    at += dir * travel;
    // On along the wall, as far as that still takes the rig back: backed against a wall there is
    // no way back, and going sideways along it instead would leave the player at the edge of the
    // picture.
    fr::Vec3 along = back - hit.normal * fr::dot(back, hit.normal);
    // In a corner (a wall and the ceiling over it) the way on keeps to the crease of the two,
    // instead of into the one the sphere already touches, which it would no longer see.
    if (fr::dot(along, lastNormal) < 0) {
      const fr::Vec3 crease = fr::normalized(fr::cross(lastNormal, hit.normal));
      along = crease * fr::dot(back, crease);
    }
    lastNormal = hit.normal;
    // As the rig comes to face straight away from the wall the way back along it shrinks to
    // nothing and then points the other way: the slide fades out over the last few degrees
    // instead of switching from one side to the other in a frame.
    const float share = fr::length(along);
    if (share < 1e-6f) break;
    along /= share;
    move = along * std::max(fr::dot(dir * (length - travel), along), 0.0f) *
           std::min(share / kSlideFade, 1.0f);
  }
  return at;
}

void PlayerCamera::OffsetManager() {
  const fr::Time& time = world().time();
  const float dt = time.delta_time;
  const float udt = time.unscaled_delta_time;
  fr::Input& input = world().input();

  // smooth2 is set to 0 by most offset changes and climbs towards 10, so the offset starts gently
  // and then speeds up. Unscaled time keeps this pace in slow motion.
  smooth2 = fr::lerp(smooth2, 10.0f, udt * 3);
  smoothOffset = fr::lerp(smoothOffset, currentOffset, smooth2 * udt);

  fr::Vec3 velocity{0, 0, 0};
  if (const auto* mover = target->get_component<fr::CharacterController>()) {
    velocity = mover->velocity();
  }
  // Speed widens the view by up to 3 degrees: a speed of 1 adds 2, and from 1.5 on it adds the
  // full 3. With the sprint's fov of -5 the goal is then 53.
  const float speedTerm = fr::clamp(2 * fr::length(velocity), 0, 3);
  if (cam) cam->field_of_view = fr::lerp(cam->field_of_view, 55 + fov + speedTerm, udt);

  const bool droneFollowed = isDrone && drone;
  if (camAnim) {
    camAnim->set_layer_weight(
        1, fr::lerp(camAnim->layer_weight(1), droneFollowed ? 1.0f : 0.0f, dt * 4));
    camAnim->set_layer_weight(2,
                              fr::lerp(camAnim->layer_weight(2), actionCam ? 0.65f : 0.0f, dt * 4));
  }

  const bool aiming = target->aiming;
  bool sprint = false;
  bool parkour = false;
  // Without an Animator both flags stay false and the normal offset applies.
  if (const auto* anim = target->get_component<fr::Animator>()) {
    sprint = anim->current_state(0).is_tag("Sprint");
    parkour = anim->current_state(1).is_tag("Parkour");
  }

  fr::GameObject* follow = droneFollowed ? drone.get() : &target->object();
  if (currentTarget.get() != follow) {
    currentTarget = follow;
    // Restarting the ramp makes the rig glide to the new target instead of jumping.
    startSmooth = 1;
  }

  if (droneFollowed) {
    // The comparison lets the reset happen once per change; resetting smooth2 every frame would
    // hold the offset almost still.
    if (!Same(currentOffset, droneOffset)) {
      currentOffset = droneOffset;
      smooth2 = 0;
      fov = -10;
    }
    if (camAnim) {
      camAnim->set_float("x", input.axis("Horizontal"), 0.05f, dt);
      camAnim->set_float("y", input.axis("Vertical"), 0.05f, dt);
    }
    // Leaving here keeps the player's aiming, sprint and parkour from replacing the drone's
    // offset.
    return;
  }

  // Parkour goes before sprint, and sprint before normal, so at most one of these three offsets is
  // chosen per frame.
  if (!aiming) {
    if (!Same(currentOffset, normalOffset) && !sprint && !parkour) {
      currentOffset = normalOffset;
      smooth2 = 0;
      fov = -10;
    }
    if (sprint && !parkour && !Same(currentOffset, runOffset)) {
      currentOffset = runOffset;
      smooth2 = 0;
      fov = -5;
    }
    if (parkour && !Same(currentOffset, parkourOffset)) {
      // smooth2 is left running here, so the move to this offset has no slow start.
      currentOffset = parkourOffset;
      fov = -12;
    }
  } else if (!Same(currentOffset, aimOffset)) {
    // Aiming overrides sprint and parkour, and its fov of 0 leaves the base of 55 plus the speed
    // term.
    currentOffset = aimOffset;
    smooth2 = 0;
    fov = 0;
  }
}

}  // namespace game

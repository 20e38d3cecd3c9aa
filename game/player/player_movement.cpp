// The player's locomotion step: camera-relative direction, turning, vertical speed, the move
// itself, the animation controller's locomotion parameters, fall starts and parkour requests.
#include <algorithm>
#include <cmath>

#include "game/player/ground_ditector.h"
#include "game/player/player_controller.h"
#include "game/player/tavon_utility.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/physics.h"

namespace game {

void PlayerController::Movement(float x, float y) {
  fr::Animator& a = *anim;
  if (isLadder) return;
  if (a.current_state(1).is_name("Ladder_Ends")) return;

  fr::World& w = world();
  fr::Transform& t = transform();
  fr::CharacterController& mover = *characterController;
  const float dt = w.time().delta_time;
  const double now = w.time().time;
  const bool grounded = groundD->isGrounded;

  // Without input only the vertical speed is left to ease: the direction below rewrites the rest.
  if (x == 0 && y == 0) moveDir = fr::move_towards(moveDir, fr::vec3::zero, 5 * dt);

  // Camera-relative; diagonal input is deliberately not normalised.
  const fr::Vec3 f =
      cameraT ? fr::normalized(fr::flat(cameraT->transform().forward())) : fr::vec3::zero;
  const fr::Vec3 r = fr::flat_right(f);
  const fr::Vec3 worldDir = r * x + f * y;
  const fr::Vec3 localDir = t.forward() * y + t.right() * x;
  const fr::Vec3 dir = aiming ? localDir : worldDir;
  moveDir = {dir.x, moveDir.y, dir.z};

  // On the ground the take-off speed of a jump is kept until nxtJump.
  if (mover.grounded() || grounded) {
    if (now > nxtJump) moveDir.y = 0;
  } else {
    moveDir.y -= (a.apply_root_motion() ? gravity.x : gravity.y) * dt;
  }

  const fr::Vec3 h{moveDir.x, 0, moveDir.z};
  const fr::AnimatorStateInfo base = a.current_state(0);
  const fr::AnimatorStateInfo action = a.current_state(1);
  const bool fastTurn = base.is_name("Idle") || base.is_name("Jog_Start") ||
                        base.is_name("Sprint_Start") || base.is_tag("Stops");
  if (fastTurn && grounded) {
    rotationBoost = fr::lerp(rotationBoost, 10, dt);
  } else {
    rotationBoost = fr::lerp(rotationBoost, 1, 2.5f * dt);
  }
  rotationBoost = fr::clamp(rotationBoost, 1, 3);

  if ((h != fr::vec3::zero || aiming) && mover.enabled() && !base.is_tag("Stop") &&
      !base.is_tag("Stealth") && !base.is_tag("Emote") && !action.is_tag("Parkour") &&
      !action.is_tag("Stop")) {
    if (aiming) {
      const float yaw = cameraT ? cameraT->transform().euler_angles().y : 0.0f;
      t.set_rotation(fr::rotate_towards(t.rotation(), fr::euler(0, yaw, 0), 200 * dt));
    } else {
      t.set_rotation(
          fr::rotate_towards(t.rotation(), fr::look_rotation(h), rotationBoost * 135 * dt));
    }
  }

  if ((base.is_tag("Stop") || action.is_tag("Stop") || base.is_tag("Emote") ||
       action.is_tag("Parkour") || base.is_tag("Stealth")) &&
      !isJumping) {
    moveDir.x = 0;
    moveDir.z = 0;
  }

  // lastHeight: the greatest height above the ground since the player left it.
  if (grounded) {
    resetLstHeight = true;
  } else {
    if (resetLstHeight) {
      resetLstHeight = false;
      a.set_float("lastHeight", 0);
      lastHeight = 0;
    }
    if (currentHeight > a.get_float("lastHeight")) {
      a.set_float("lastHeight", currentHeight);
      lastHeight = currentHeight;
    }
  }

  if ((action.is_name("Null") || action.is_tag("a")) && !grounded &&
      !TAVONUtility::AnimationName(a, 1, "Fall_InPlace") && !isJumping &&
      !TAVONUtility::AnimationTag(a, 1, "Parkour") && currentHeight > 1) {
    a.cross_fade("Fall_InPlace", 0.3f);
    fallCooldown = static_cast<float>(now + 0.3);
    // Clear of the edge, so the fall does not catch on it.
    t.set_position(t.position() + t.forward() * 0.2f);
  }

  moveDir.x *= playerSpeed;
  moveDir.z *= playerSpeed;
  if (mover.enabled()) mover.move(moveDir * dt);

  const fr::Vec3 d = t.inverse_transform_direction(moveDir);
  _rotYvel = fr::move_towards(_rotYvel, fr::normalized(d).x, 3 * dt);
  const float m = fr::clamp(std::sqrt(x * x + y * y), 0, 1);
  a.set_float("velX", fr::move_towards(a.get_float("velX"), _rotYvel, 8 * dt));
  a.set_bool("sprint", w.input().button("Run"));
  if (aiming) {
    a.set_float("moveY", fr::move_towards(a.get_float("moveY"), y, 10 * dt));
  } else {
    a.set_float("moveY", fr::move_towards(a.get_float("moveY"), m, 15 * dt));
  }

  // The animation controller's direction classes: the local direction taken into the player's
  // frame once more, in eighths of a turn.
  const fr::Vec3 d2 = t.inverse_transform_direction(d);
  int turn = 0;
  if (moveDir != fr::vec3::zero) {
    turn = fr::round_to_int(fr::to_euler(fr::look_rotation(d2)).y / 45);
  }
  a.set_integer("turn", turn);

  // Applied in the next frame's move.
  playerSpeed = grounded ? 0.5f : jumpVel.x;
  if (isJumping && mover.grounded()) {
    isJumping = false;
    playerSpeed = 1;
  }

  a.set_bool("grounded", grounded && fallCooldown < now);

  // After the move: this frame moved with the unclamped speed.
  moveDir.y = std::clamp(moveDir.y, -8.0f, std::max(-8.0f, jumpVel.y));

  // No jump and no parkour during a takedown: the guard would go along.
  if ((w.input().button_down("Jump") || isJumping || runParkourTemp) &&
      (!TAVONUtility::AnimationTag(a, 1, "Parkour") || a.next_state(1).is_name("Null")) &&
      !a.current_state(1).is_name("HardLand") && !InTakedown()) {
    pinfo->GetParkourInfo();
  }

  runParkourTemp = runParkour && base.is_tag("Sprint");
}

}  // namespace game

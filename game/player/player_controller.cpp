/*
 * Measures the ground below and handles the drone every frame, even while control is withheld;
 * input, movement, parkour, landing smoke, the guard search and ladders follow only when
 * controlable is set. start gathers the components these steps rely on. The steps talk through
 * shared fields: pMove, pRot, parkourPoint and currentFix steer the pull and turn in update, while
 * groundDir is published for OutOfRange.
 */
#include "game/player/player_controller.h"

#include <algorithm>
#include <vector>

#include "game/camera/player_camera.h"
#include "game/drone/drone_control.h"
#include "game/hud/hud_control.h"
#include "game/player/ground_ditector.h"
#include "game/player/ladder_info.h"
#include "game/player/move_object_in_time.h"
#include "platform/animation.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace game {

void PlayerController::declare(fr::Fields<PlayerController>& f) {
  f.state("characterController", &PlayerController::characterController);
  f.state("groundD", &PlayerController::groundD);
  f.field("camControl", &PlayerController::camControl);
  f.state("moveTime", &PlayerController::moveTime);
  f.state("anim", &PlayerController::anim);
  f.state("cameraT", &PlayerController::cameraT);
  f.state("pinfo", &PlayerController::pinfo);
  f.field("controlable", &PlayerController::controlable);
  f.field("hud", &PlayerController::hud);
  f.field("smoke", &PlayerController::smoke);
  f.field("ground", &PlayerController::ground);
  f.field("playerSpeed", &PlayerController::playerSpeed);
  f.field("currentHeight", &PlayerController::currentHeight);
  f.field("aiming", &PlayerController::aiming);
  f.field("isJumping", &PlayerController::isJumping);
  f.field("isDead", &PlayerController::isDead);
  f.field("isLadder", &PlayerController::isLadder);
  f.field("jumpVel", &PlayerController::jumpVel);
  f.field("gravity", &PlayerController::gravity);
  f.field("GroundLayer", &PlayerController::GroundLayer);
  f.field("runParkour", &PlayerController::runParkour);
  f.field("NearestEnemy", &PlayerController::NearestEnemy);
  f.field("enemyLayer", &PlayerController::enemyLayer);
  f.field("enemyRadius", &PlayerController::enemyRadius);
  f.field("es", &PlayerController::es);
  f.field("laptop", &PlayerController::laptop);
  f.field("drone", &PlayerController::drone);
  f.field("droneStartPos", &PlayerController::droneStartPos);
  f.field("minDistToCallBack", &PlayerController::minDistToCallBack);
  f.field("dronePos", &PlayerController::dronePos);
  f.field("distDr", &PlayerController::distDr);
  f.state("nxtJump", &PlayerController::nxtJump);
  f.state("inputY", &PlayerController::inputY);
  f.state("inputX", &PlayerController::inputX);
  f.state("_rotYvel", &PlayerController::_rotYvel);
  f.state("lastHeight", &PlayerController::lastHeight);
  f.state("pSpeed", &PlayerController::pSpeed);
  f.state("fallCooldown", &PlayerController::fallCooldown);
  f.state("rotationBoost", &PlayerController::rotationBoost);
  f.state("moveDir", &PlayerController::moveDir);
  f.state("pNormal", &PlayerController::pNormal);
  f.state("pPoint", &PlayerController::pPoint);
  f.field("currentFix", &PlayerController::currentFix);
  f.state("pMove", &PlayerController::pMove);
  f.state("pRot", &PlayerController::pRot);
  f.state("stPos", &PlayerController::stPos);
  f.state("resetLstHeight", &PlayerController::resetLstHeight);
  f.state("runParkourTemp", &PlayerController::runParkourTemp);
  f.state("landSmoke", &PlayerController::landSmoke);
  f.state("parkourPoint", &PlayerController::parkourPoint);
  f.state("lastStealthEnemy", &PlayerController::lastStealthEnemy);
  f.state("lastEnPoint", &PlayerController::lastEnPoint);
  f.state("lastHeightTransform", &PlayerController::lastHeightTransform);
  f.state("pStateTemp", &PlayerController::pStateTemp);
  f.field("canLadder", &PlayerController::canLadder);
  f.field("groundDir", &PlayerController::groundDir);
  f.field("lastLadder", &PlayerController::lastLadder);
  f.method("SetCull", &PlayerController::SetCull);
  f.method("DoEmotes", &PlayerController::DoEmotes);
}

void PlayerController::start() {
  fr::World& w = world();
  anim.reset(get_component<fr::Animator>());
  characterController.reset(get_component<fr::CharacterController>());

  fr::GameObject* cam = w.main_camera();
  cameraT.reset(cam);
  hud.reset(w.find_component<HUDControl>());
  // PlayerCamera is looked up on the root above the main camera, not on the camera object itself.
  camControl.reset(cam ? cam->transform().root().object().get_component<PlayerCamera>() : nullptr);

  pinfo.reset(get_component<ParkourInfo>());
  parkourPoint.reset(&w.create_object("parkourPoint"));
  groundD.reset(get_component<GroundDitector>());
  moveTime.reset(get_component<MoveObjectInTime>());

  // Layer 1 holds effects that neither the player nor the drone should bump into.
  fr::Physics& physics = w.physics();
  const int player = w.layer("Player");
  const int droneLayer = w.layer("Drone");
  // A negative index means there is no such layer, and it must not reach the physics call.
  if (player >= 0) physics.ignore_layer_collision(player, 1);
  if (droneLayer >= 0) physics.ignore_layer_collision(droneLayer, 1);
  // On foot, the drone in the hand or beside the player never pushes it.
  DroneCollision(false);

  SetCull(true);
}

void PlayerController::update() {
  // The player's own components are a set-up requirement; without them it stands still.
  if (!anim || !characterController || !groundD || !pinfo) return;
  fr::World& w = world();
  fr::Transform& t = transform();
  const float dt = w.time().delta_time;

  // Set before the controlable check, so the animator also hears when control is taken away.
  anim->set_bool("controllable", controlable);

  // Height probe: how far the ground lies below, and whether the surface under the player changed.
  const fr::Vec3 position = t.position();
  fr::RaycastHit hit;
  // The ray starts 1.5 above the player so that a floor level with the feet is still hit.
  // currentHeight is measured from the position, not from the ray start: position y 2 over ground
  // y 0 gives 2, not 3.5.
  if (w.physics().raycast(position + fr::Vec3(0, 1.5f, 0), fr::vec3::down, &hit, 500,
                          GroundLayer)) {
    currentHeight = fr::distance(position, hit.point);
    groundDir = hit.point;
    // A miss clears lastHeightTransform, so the next surface found counts as new even if it is the
    // same one.
    if (lastHeightTransform != hit.object()) {
      lastHeightTransform.reset(hit.object());
      anim->set_float("lastHeight", 0);
    }
  } else {
    // With nothing in reach, the height reads as the full ray length. groundDir falls back to the
    // player's own position, so the height cap OutOfRange builds from groundDir.y stays 1 above
    // the player.
    currentHeight = 500;
    groundDir = position;
    lastHeightTransform.reset();
  }

  // Must come before the check below: the press that ends a drone flight arrives while controlable
  // is false. A launch clears controlable here, so the rest of this frame is skipped too.
  RCControl();

  if (!controlable) return;

  const fr::Input& input = w.input();
  // At 5 per second, a full key press ramps from 0 to 1 in 0.2 seconds, and a reversal from -1 to
  // 1 takes 0.4.
  inputX = fr::move_towards(inputX, input.axis_raw("Horizontal"), 5 * dt);
  inputY = fr::move_towards(inputY, input.axis_raw("Vertical"), 5 * dt);

  Movement(inputX, inputY);
  Stealth();

  pinfo->isGrounded = groundD->isGrounded;

  // The mover is off during a parkour move, so the pull sets the position directly.
  if (pMove && parkourPoint) {
    const fr::Transform& pp = parkourPoint->transform();
    // currentFix shifts the goal along the point's forward and straight up: with a level forward,
    // a point at y 2 and a fix of (-0.3, 0.1) aim 0.3 behind the point at y 2.1.
    const fr::Vec3 target =
        pp.position() + pp.forward() * currentFix.x + fr::vec3::up * currentFix.y;
    t.set_position(fr::move_towards(t.position(), target, pSpeed * dt));
  }

  if (groundD->isGrounded) {
    // landSmoke is armed in the air once lastHeight exceeds 1.5 and spent on the first grounded
    // frame, whatever the surface, so one landing makes at most one puff.
    if (landSmoke && groundD->hitTransform == ground.get() && smoke) {
      w.instantiate(*smoke, t.position(), t.rotation());
    }
    landSmoke = false;
  } else if (lastHeight > 1.5f) {
    landSmoke = true;
  }

  if (pRot) {
    // The negated normal points into the surface, so the player turns to face it at a limited
    // rate.
    t.set_rotation(fr::rotate_towards(t.rotation(), fr::look_rotation(-pNormal), 300 * dt));
  }

  NearestEnemy.reset(GetNearByPlayer(enemyRadius));
  ClimbingLadder();
}

void PlayerController::SetCull(bool cull) {
  std::vector<fr::MeshRenderer*> renderers;
  object().get_components_in_children<fr::MeshRenderer>(renderers);
  if (renderers.empty()) return;

  std::vector<fr::Material*> materials;
  for (const fr::MeshRenderer* r : renderers) {
    for (fr::Material* m : r->shared_materials()) {
      // Renderers may share a material; listing each once avoids setting it twice. Null entries
      // are filtered out in the last loop.
      if (std::find(materials.begin(), materials.end(), m) == materials.end()) {
        materials.push_back(m);
      }
    }
  }
  // Shared materials: everything else drawn with them changes too.
  for (fr::Material* m : materials) {
    if (m && m->has_float("_Transparency")) m->set_float("_Transparency", cull ? 0.0f : 100.0f);
  }
}

}  // namespace game

/*
 * Measures the obstacle ahead with downward rays and turns the drops into one parkour state.
 * update() runs the obstacle probe, then the dive probe, and both leave their results in members.
 * GetParkourInfo passes the latest ones on without casting again. A drop is counted from a start
 * above the obstacle, so a larger drop means a lower top.
 */
#include "game/parkour/parkour_info.h"

#include "game/player/player_controller.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace game {

namespace {

// Open at both ends: a top exactly at a bound belongs to neither side.
bool InRange(float v, fr::Vec2 range) {
  // A range left at {0, 0} matches nothing, so its move stays off until the bounds are set.
  return range.x < v && v < range.y;
}

}  // namespace

void ParkourInfo::declare(fr::Fields<ParkourInfo>& f) {
  f.field("layers", &ParkourInfo::layers);
  f.field("state", &ParkourInfo::state);
  f.field("step1Ray", &ParkourInfo::step1Ray);
  f.field("step2Ray", &ParkourInfo::step2Ray);
  f.field("step2aRay", &ParkourInfo::step2aRay);
  f.field("step2bRay", &ParkourInfo::step2bRay);
  f.field("sideCheck", &ParkourInfo::sideCheck);
  f.field("dive1Ray", &ParkourInfo::dive1Ray);
  f.field("dive2Ray", &ParkourInfo::dive2Ray);
  f.field("stableSurfaceLimit", &ParkourInfo::stableSurfaceLimit);
  f.field("SSLimitClimbOver", &ParkourInfo::SSLimitClimbOver);
  f.field("SSLimitVault", &ParkourInfo::SSLimitVault);
  f.field("climb", &ParkourInfo::climb);
  f.field("step", &ParkourInfo::step);
  f.field("climbOver", &ParkourInfo::climbOver);
  f.field("vault", &ParkourInfo::vault);
  f.field("slide", &ParkourInfo::slide);
  f.field("dive", &ParkourInfo::dive);
  f.field("offGroundFix", &ParkourInfo::offGroundFix);
  f.field("debug", &ParkourInfo::debug);
  f.field("isGrounded", &ParkourInfo::isGrounded);
  f.field("step2Distance", &ParkourInfo::step2Distance);
  f.field("step2aDistance", &ParkourInfo::step2aDistance);
  f.field("step2bDistance", &ParkourInfo::step2bDistance);
  f.state("stableSurfaceDebug", &ParkourInfo::stableSurfaceDebug);
  f.state("stableSurfaceDebug2", &ParkourInfo::stableSurfaceDebug2);
  f.state("normal", &ParkourInfo::normal);
  f.state("point", &ParkourInfo::point);
  f.state("dist", &ParkourInfo::dist);
  f.state("dista", &ParkourInfo::dista);
  f.state("distb", &ParkourInfo::distb);
  f.state("distc", &ParkourInfo::distc);
  f.state("distd", &ParkourInfo::distd);
  f.state("offGroundFixer", &ParkourInfo::offGroundFixer);
  f.field("diveDist", &ParkourInfo::diveDist);
  f.state("stableSurface", &ParkourInfo::stableSurface);
  f.state("stableSurface2", &ParkourInfo::stableSurface2);
  f.state("side", &ParkourInfo::side);
  f.state("frontObjCheck", &ParkourInfo::frontObjCheck);
  f.state("frontObjCheck2", &ParkourInfo::frontObjCheck2);
  f.field("canDive", &ParkourInfo::canDive);
  f.state("step1Trans", &ParkourInfo::step1Trans);
  f.method("GetParkourInfo", &ParkourInfo::GetParkourInfo);
}

void ParkourInfo::start() {
  // A name of its own, so that several probes in one scene never share a frame object.
  int suffix = world().random().range(100000, 1000000);
  step1Trans = &world().create_object("ParkourInfo_Temp" + std::to_string(suffix));
}

void ParkourInfo::update() {
  ObstacleProbe();
  DiveProbe();
  // Copied after the probe, so off the ground these show the corrected drops.
  step2Distance = dist;
  step2aDistance = dista;
  step2bDistance = distb;
}

void ParkourInfo::GetParkourInfo() {
  if (PlayerController* player = get_component<PlayerController>()) {
    // Called for state none as well: DoParkour then tries a plain jump or a dive.
    player->DoParkour(point, normal, state);
  }
}

float ParkourInfo::Drop(fr::Vec3 origin, float length) const {
  fr::RaycastHit hit;
  if (!world().physics().raycast(origin, fr::vec3::down, hit, length, layers)) return 0;
  return hit.distance;
}

void ParkourInfo::ObstacleProbe() {
  if (!step1Trans) return;
  fr::Physics& physics = world().physics();
  fr::Transform& frame = step1Trans->transform();
  const fr::Vec3 p = transform().position();
  const fr::Vec3 f = transform().forward();
  const fr::Vec3 u = transform().up();

  const fr::Vec3 o1 = p - u + u * step1Ray.y;
  // Anything within 5 units overhead rules out a move. Only state is reset here; point, normal and
  // the drops keep their earlier values.
  if (physics.raycast(o1, fr::vec3::up, 5.0f, layers)) {
    state = ParkourState::none;
    return;
  }

  // The probe frame faces into the obstacle, so the rays below follow its face, not the heading.
  fr::RaycastHit hit;
  fr::Vec3 h = fr::vec3::zero;
  if (physics.raycast(o1, f, hit, step1Ray.x, layers)) {
    h = hit.point;
    normal = hit.normal;
    frame.set_rotation(fr::look_rotation(-normal));
  } else {
    frame.set_euler_angles(fr::vec3::zero);
    // A zero normal marks "no face ahead" and fails the test for open below, whatever the downward
    // rays report.
    normal = fr::vec3::zero;
    point = fr::vec3::zero;
  }
  const fr::Vec3 w = frame.forward();
  const fr::Vec3 r = frame.right();

  // In step2Ray, y is the start height above the front hit, z the depth behind the face and x the
  // ray length. With {6, 5, 0.5} a drop of 4 puts the top 1 unit above the front hit.
  const fr::Vec3 top = h + u * step2Ray.y + w * step2Ray.z;
  if (!physics.raycast(top, fr::vec3::down, hit, step2Ray.x, layers)) {
    state = ParkourState::none;
    point = fr::vec3::zero;
    dist = 0;
    return;
  }
  point = hit.point;
  dist = hit.distance;
  frame.set_position(point);

  dista = Drop(h + u * step2aRay.y + w * step2aRay.z, step2aRay.x);
  distb = Drop(h + u * step2bRay.y + w * step2bRay.z, step2bRay.x);
  // One ray to each side of the top ray, with the same start height and length, so equal drops
  // mean the top is level across.
  distc = Drop(top + r * sideCheck.x, step2Ray.x);
  distd = Drop(top - r * sideCheck.x, step2Ray.x);

  // Starts a little above the landing point so that the rays run over the top surface. A hit
  // within half the depth rules out every move, one within the full depth only the slide.
  const fr::Vec3 s = frame.position() + frame.up() * 0.25f;
  frontObjCheck = physics.raycast(s, w, step2bRay.z * 0.5f, layers);
  frontObjCheck2 = physics.raycast(s, w, step2bRay.z, layers);

  // In the air the rays start higher than on the ground; the fix brings the drops back.
  if (isGrounded) {
    offGroundFixer = 0;
  } else {
    offGroundFixer = offGroundFix;
    dist -= offGroundFix;
    dista -= offGroundFix;
    distb -= offGroundFix;
  }

  stableSurfaceDebug = dista - dist;
  stableSurfaceDebug2 = distb - dist;
  // True when the surface has fallen away by the depth of this ray. With dist 4, dista 5.2 and a
  // limit of 1, the difference 1.2 marks a thin obstacle. The off-ground fix cancels out, being
  // taken from both drops.
  stableSurface = dista - dist > SSLimitClimbOver;
  stableSurface2 = distb - dist > SSLimitVault;

  const bool open = normal != fr::vec3::zero && point != fr::vec3::zero && dist != 0 &&
                    dista != 0 && distc == distd && !frontObjCheck;
  if (!open) {
    state = ParkourState::none;
  } else if (stableSurface) {
    // Ranges may overlap, so the order decides: vault wins over climbOver here, and slide, climb,
    // step are tried in that order below.
    if (InRange(dist, vault) && stableSurface2) {
      state = ParkourState::vault;
    } else if (InRange(dist, climbOver) && stableSurface2) {
      state = ParkourState::climbOver;
    } else {
      state = ParkourState::none;
    }
  } else if (InRange(dist, slide) && stableSurface2 && !frontObjCheck2) {
    state = ParkourState::slide;
  } else if (InRange(dist, climb)) {
    state = ParkourState::climb;
  } else if (InRange(dist, step) && !stableSurface2) {
    state = ParkourState::step;
  } else {
    state = ParkourState::none;
  }
}

void ParkourInfo::DiveProbe() {
  fr::Physics& physics = world().physics();
  const fr::Vec3 p = transform().position();
  const fr::Vec3 f = transform().forward();
  const fr::Vec3 u = transform().up();
  // A wall right ahead gives a drop of 0, the same value as no ground within reach.
  if (physics.raycast(p - u + u * dive1Ray.y, f, dive1Ray.x, layers)) {
    diveDist = 0;
  } else {
    // Starts one unit higher than the forward ray. With the default rays and ground one unit below
    // the position, level ground already reads 3, so the bounds in dive must allow for that.
    diveDist = Drop(p + f * dive2Ray.x + u * dive1Ray.y, dive2Ray.y);
  }
  canDive = InRange(diveDist, dive);
}

}  // namespace game

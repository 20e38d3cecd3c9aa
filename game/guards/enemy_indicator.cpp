/*
 * Each update fills the needle from seenLevel, starts the one-time blink and moves the canvas
 * group's alpha, while late_update() turns the needle. FadeDestroy() only sets a flag, which
 * update() acts on from the next frame by fading and then destroying the object.
 */
#include "game/guards/enemy_indicator.h"

#include <cmath>

#include "platform/math.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {

void EnemyIndicator::declare(fr::Fields<EnemyIndicator>& f) {
  f.field("indicator", &EnemyIndicator::indicator);
  f.field("target", &EnemyIndicator::target);
  f.field("seenLevel", &EnemyIndicator::seenLevel);
  f.state("cam", &EnemyIndicator::cam);
  f.state("cg", &EnemyIndicator::cg);
  f.state("fadeDes", &EnemyIndicator::fadeDes);
  f.state("blinkOnce", &EnemyIndicator::blinkOnce);
}

void EnemyIndicator::start() {
  fr::GameObject* mainCamera = world().main_camera();
  cam.reset(mainCamera ? mainCamera->get_component<fr::Camera>() : nullptr);
  cg.reset(get_component<fr::CanvasGroup>());
  // Starts transparent so that update() can fade it in.
  if (cg) cg->alpha = 0;
}

void EnemyIndicator::update() {
  if (indicator) indicator->fill_amount = seenLevel / 100;

  // blinkOnce is never cleared, so a level that falls and passes 80 again does not blink a second
  // time.
  if (seenLevel > 80 && !blinkOnce) {
    blinkOnce = true;
    seenLevel = 100;
    start_routine(BlinkIndicator());
  }

  const float dt = world().time().unscaled_delta_time;
  // With no group to fade, a requested removal happens at once.
  if (!cg) {
    if (fadeDes) world().destroy(object());
    return;
  }
  if (!fadeDes) {
    // Full in about a sixth of a second; the way out at 5 per second takes about 0.2.
    cg->alpha = fr::move_towards(cg->alpha, 1, 6 * dt);
  } else {
    cg->alpha = fr::move_towards(cg->alpha, 0, 5 * dt);
    if (cg->alpha < 0.01f) world().destroy(object());
  }
}

void EnemyIndicator::late_update() {
  if (!cam || !target) return;
  const fr::Transform& camera = cam->transform();
  const fr::Vec3 toGuard = target->transform().position() - camera.position();
  // Headings about world up; only the flat direction counts, so the guard's height plays no part.
  const float psi = std::atan2(toGuard.x, toGuard.z) * fr::kRad2Deg;
  const float kappa = camera.euler_angles().y;
  // With the camera heading 0 and the guard due +x, psi is 90 and the needle turns to -90.
  transform().set_local_rotation(fr::euler(0, 0, kappa - psi));
}

fr::Routine EnemyIndicator::BlinkIndicator() {
  // Ten shortening waits, 1.75 seconds in all. The tenth is spent hidden, so the needle has to be
  // switched on again after the loop.
  constexpr float kWaits[] = {0.3f, 0.25f, 0.25f, 0.2f, 0.2f, 0.15f, 0.15f, 0.1f, 0.1f, 0.05f};
  bool on = true;
  for (float wait : kWaits) {
    if (indicator) indicator->object().set_active(on);
    co_await fr::wait_real_seconds(wait);
    on = !on;
  }
  if (indicator) indicator->object().set_active(true);
}

}  // namespace game

#include "game/player/out_of_range.h"

#include <algorithm>

#include "game/player/player_controller.h"
#include "platform/world.h"

namespace game {

namespace {

bool PlayerOrDrone(const fr::Collider& c) {
  return c.object().compare_tag("Player") || c.object().compare_tag("Drone");
}

// Capped at the maximum first, then lifted to the minimum: defined for any pair of bounds.
float Hold(float v, float lo, float hi) {
  return std::max(std::min(v, hi), lo);
}

// Moves t only when the held position differs, so a player inside the bounds is left alone.
void Place(fr::Transform& t, fr::Vec3 held) {
  if (held != t.position()) t.set_position(held);
}

std::string RangeProblem(const char* field, fr::Vec2 range) {
  if (!(range.x > range.y)) return {};
  return std::string(field) + ": minimum " + std::to_string(range.x) + " is above maximum " +
         std::to_string(range.y);
}

}  // namespace

void OutOfRange::declare(fr::Fields<OutOfRange>& f) {
  f.field("triggered", &OutOfRange::triggered);
  f.field("mat", &OutOfRange::mat);
  f.field("animate", &OutOfRange::animate);
  f.field("alpha", &OutOfRange::alpha);
  f.state("fade", &OutOfRange::fade);
  f.state("pc", &OutOfRange::pc);
  f.field("xClamp", &OutOfRange::xClamp);
  f.field("yClamp", &OutOfRange::yClamp);
}

// An inverted range has no position inside it: refused when the scene loads.
std::string OutOfRange::validate() const {
  return fr::first_problem({RangeProblem("xClamp", xClamp), RangeProblem("yClamp", yClamp),
                            fr::range_problem("alpha", alpha, 0, 1)});
}

void OutOfRange::start() {
  pc.reset(world().find_component<PlayerController>());
}

void OutOfRange::on_trigger_enter(fr::Collider& other) {
  if (PlayerOrDrone(other)) triggered = true;
}

void OutOfRange::on_trigger_exit(fr::Collider& other) {
  if (PlayerOrDrone(other)) triggered = false;
}

void OutOfRange::on_trigger_stay(fr::Collider& other) {
  fr::GameObject& o = other.object();
  if (!o.compare_tag("Player")) return;
  const auto* player = o.get_component<PlayerController>();
  if (!player) return;
  // Ground more than 1 below 0 would invert the range: the cap comes first, then the lift to 0.
  fr::Transform& t = o.transform();
  fr::Vec3 p = t.position();
  p.y = Hold(p.y, 0, player->groundDir.y + 1);
  Place(t, p);
}

void OutOfRange::update() {
  const float dt = world().time().delta_time;
  fade = triggered ? fr::lerp(fade, alpha, 2 * dt) : fr::lerp(fade, 0, 3 * dt);

  if (mat) {
    fr::Color c = mat->color();
    c.a = fade;
    mat->set_color(c);
    if (fade > 0.015f) {
      fr::Vec2 offset = mat->main_texture_offset();
      if (offset.x > 1) offset.x = 0;
      if (offset.y > 1) offset.y = 0;
      mat->set_main_texture_offset(offset + animate * dt);
    }
  }

  // Every instance holds the player every frame, wherever the player is.
  if (!pc) return;
  fr::Transform& t = pc->transform();
  fr::Vec3 p = t.position();
  p.x = Hold(p.x, xClamp.x, xClamp.y);
  p.z = Hold(p.z, yClamp.x, yClamp.y);
  Place(t, p);
}

}  // namespace game

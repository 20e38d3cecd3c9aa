// What looks solid in the city is solid: every drawn box or cylinder big enough to run into has a
// collider through its middle, so the runner cannot pass through a post and the camera stops at
// it. Marks on surfaces (thinner than a few centimetres), what hangs out of reach overhead (a
// lamp's arm), the characters and what they carry are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/runtime.h"
#include "game/player/ladder_info.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"

namespace game {
namespace {

// Thinner than this, a drawn box is a mark on a surface (a stripe, a decal, a lip at a ladder's
// top, a sail's cloth).
constexpr float kThinnest = 0.07f;
// Smaller than this on its longest side, nothing to run into.
constexpr float kSmallest = 0.3f;
// Higher than this over what lies below it, out of a runner's reach (head height and a jump).
constexpr float kOutOfReach = 2.5f;

// Whether the object is part of a character or something one carries, which have bodies of their
// own, or of a ladder, which is climbed inside its own volume rather than run into.
bool HasOwnBody(const fr::GameObject& o, const fr::World& w) {
  for (const fr::Transform* t = &o.transform(); t; t = t->parent()) {
    const fr::GameObject& a = t->object();
    if (a.get_component<LadderInfo>()) return true;
    if (a.compare_tag("Player") || a.compare_tag("Enemy") || a.compare_tag("Drone")) return true;
    if (a.layer() == w.layer("TransparentFX") || a.layer() == w.layer("Player")) return true;
  }
  return false;
}

TEST(SolidProps, EverythingTheRunnerCouldRunIntoHasACollider) {
  fr::RuntimeOptions o;
  o.data_dir = "-";
  std::unique_ptr<fr::World> w = fr::make_world(o);
  w->app().skip_intro = true;
  w->settings().set("shadow", 3);  // the shade sail stands only with shadows
  w->scene_loader(*w, "city");
  w->step(1.0f / 60.0f);
  fr::Physics& physics = w->physics();
  int checked = 0;
  std::string hollow;
  for (fr::MeshRenderer* r : w->find_components<fr::MeshRenderer>()) {
    if (r->mesh() != "box" && r->mesh() != "cylinder") continue;
    const fr::Vec3 e = r->bounds_extents() * 2.0f;
    if (std::min({e.x, e.y, e.z}) < kThinnest || std::max({e.x, e.y, e.z}) < kSmallest) continue;
    if (HasOwnBody(r->object(), *w)) continue;
    const fr::Vec3 bottom = r->bounds_center() - fr::Vec3(0, r->bounds_extents().y, 0);
    fr::RaycastHit below;
    if (physics.raycast(bottom, fr::Vec3(0, -1, 0), below, 100) && below.distance > kOutOfReach)
      continue;
    ++checked;
    std::vector<fr::Collider*> found;
    physics.overlap_sphere(r->bounds_center(), 0.01f, found, fr::LayerMask{0xffffffffu});
    const bool solid = std::any_of(found.begin(), found.end(),
                                   [](const fr::Collider* c) { return !c->is_trigger(); });
    if (!solid) hollow += r->object().path() + "\n";
  }
  EXPECT_GT(checked, 50);
  EXPECT_EQ(hollow, "") << "drawn but without a collider";
}

}  // namespace
}  // namespace game

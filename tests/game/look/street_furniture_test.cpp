// The city's street furniture as it ships: cheap props (drawn meshes under at most one static box
// collider, nothing that moves or thinks) standing clear of the parkour route and out of every
// guard's view cone, so they change neither the route nor what the guards see.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/runtime/runtime.h"
#include "game/guards/enemy_fov.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"

namespace game {
namespace {

// The components under a prop, by kind.
struct Parts {
  int meshes = 0, box_colliders = 0, others = 0;
  std::string other_names;
};

void count(const fr::GameObject& o, Parts& parts) {
  for (const auto& c : o.components()) {
    if (dynamic_cast<const fr::MeshRenderer*>(c.get())) {
      ++parts.meshes;
    } else if (auto* box = dynamic_cast<const fr::BoxCollider*>(c.get()); box && !box->is_trigger()) {
      ++parts.box_colliders;
    } else {
      ++parts.others;
      parts.other_names += c->type().name + " ";
    }
  }
  for (const fr::Transform* child : o.transform().children())
    count(child->object(), parts);
}

TEST(StreetFurniture, CheapPropsClearOfTheRouteAndOfTheGuardsEyes) {
  fr::RuntimeOptions o;
  o.data_dir = "-";
  std::unique_ptr<fr::World> w = fr::make_world(o);
  w->app().skip_intro = true;
  w->scene_loader(*w, "city");
  const fr::GameObject* furniture = w->find("StreetFurniture");
  ASSERT_NE(furniture, nullptr);
  const fr::GameObject* route = w->find("ParkourRoute");
  ASSERT_NE(route, nullptr);
  // The route's lane on the map, from a run-up before its first obstacle to a landing after its
  // last.
  float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
  for (const fr::Transform* t : route->transform().children()) {
    const fr::MeshRenderer* r = t->object().get_component<fr::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    const fr::Vec3 c = r->bounds_center(), e = r->bounds_extents();
    x0 = std::min(x0, c.x - e.x);
    x1 = std::max(x1, c.x + e.x);
    z0 = std::min(z0, c.z - e.z);
    z1 = std::max(z1, c.z + e.z);
  }
  constexpr float kRunUp = 3, kSide = 1;
  const std::vector<EnemyFOV*> guards = w->find_components<EnemyFOV>();
  ASSERT_GE(guards.size(), 6u);

  int props = 0;
  for (const fr::Transform* t : furniture->transform().children()) {
    const fr::GameObject& prop = t->object();
    SCOPED_TRACE(prop.name());
    ++props;
    Parts parts;
    count(prop, parts);
    EXPECT_GT(parts.meshes, 0);
    EXPECT_LE(parts.box_colliders, 1);
    EXPECT_EQ(parts.others, 0) << parts.other_names;

    const fr::Vec3 at = prop.transform().position();
    const bool on_route = at.x > x0 - kSide && at.x < x1 + kSide && at.z > z0 - kRunUp &&
                          at.z < z1 + kRunUp;
    EXPECT_FALSE(on_route) << at.x << ", " << at.z;
    for (const EnemyFOV* g : guards) {
      const fr::Vec3 eye = g->transform().position(), forward = g->transform().forward();
      const fr::Vec2 to(at.x - eye.x, at.z - eye.z), ahead(forward.x, forward.z);
      const float distance = std::sqrt(to.x * to.x + to.y * to.y);
      const float cosine = (to.x * ahead.x + to.y * ahead.y) /
                           std::max(distance * std::sqrt(ahead.x * ahead.x + ahead.y * ahead.y), 1e-6f);
      EXPECT_FALSE(distance < g->radius && cosine > std::cos(g->angle))
          << "in the view of " << g->object().name() << " at " << distance << " m";
    }
  }
  EXPECT_GE(props, 12);  // lamps, benches, bins and signs
}

}  // namespace
}  // namespace game

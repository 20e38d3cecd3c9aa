// The figures' skinned meshes: weights that add up and name the skeleton's bones, a bind pose
// that is the mannequin's rest pose, closed parts wound outwards, slots that cover the mesh, and
// the planner's skinning matrices placing the figure where its bones are.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "engine/render/mesh_library.h"
#include "platform/animation.h"
#include "platform/render.h"
#include "tests/engine/render/render_fixture.h"

namespace fr {
namespace {

const char* const kFigures[] = {"runner", "guard"};

TEST(FigureMesh, EveryVertexWeighsOneOverBonesOfTheSkeleton) {
  for (const char* name : kFigures) {
    SCOPED_TRACE(name);
    const MeshData& m = *find_mesh(name);
    ASSERT_TRUE(m.skinned());
    ASSERT_EQ(m.skin.size(), m.vertices.size());
    ASSERT_EQ(m.bind_positions.size(), m.bones.size());
    const auto& skeleton = Mannequin::bone_names();
    for (const std::string& bone : m.bones)
      EXPECT_NE(std::find(skeleton.begin(), skeleton.end(), bone), skeleton.end()) << bone;
    for (size_t v = 0; v < m.skin.size(); ++v) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) {
        EXPECT_GE(m.skin[v].weights[k], 0) << "vertex " << v;
        if (m.skin[v].weights[k] > 0) {
          EXPECT_LT(m.skin[v].bones[k], m.bones.size()) << "vertex " << v;
        }
        sum += m.skin[v].weights[k];
      }
      EXPECT_NEAR(sum, 1, 1e-5f) << "vertex " << v;
    }
  }
}

TEST(FigureMesh, TheBindPoseIsTheMannequinsRestPose) {
  test::RenderWorld w;
  GameObject& o = w.world->create_object("figure");
  o.transform().set_position({3, 0, -2});
  o.add_component<Mannequin>();
  const Mannequin& figure = *o.get_component<Mannequin>();
  for (const char* name : kFigures) {
    const MeshData& m = *find_mesh(name);
    for (size_t b = 0; b < m.bones.size(); ++b) {
      const Vec3 rest = figure.bone(m.bones[b])->position() - o.transform().position();
      EXPECT_NEAR(distance(rest, m.bind_positions[b]), 0, 1e-5f) << name << " " << m.bones[b];
    }
  }
}

TEST(FigureMesh, EveryPartIsClosedAndWoundOutwardsAndTheSlotsCoverIt) {
  for (const char* name : kFigures) {
    SCOPED_TRACE(name);
    const MeshData& m = *find_mesh(name);
    const size_t triangles = m.indices.size() / 3;
    EXPECT_GE(triangles, 1500u);  // shaped, yet low-poly: a few thousand triangles
    EXPECT_LE(triangles, 6000u);
    // Every edge is met once each way: no hole, no flipped neighbour.
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      for (int k = 0; k < 3; ++k)
        ++edges[{m.indices[t + k], m.indices[t + (k + 1) % 3]}];
    }
    int open = 0;
    for (const auto& [edge, count] : edges) {
      if (count != 1 || edges.count({edge.second, edge.first}) != 1) ++open;
    }
    EXPECT_EQ(open, 0);
    // Wound as the renderer expects (cross(b - a, c - a) outwards): the enclosed volume is
    // positive, about a person's (some 60 litres, with the parts' overlaps).
    float volume = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      const Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                 c = m.vertices[m.indices[t + 2]].position;
      volume += glm::dot(a, glm::cross(b, c)) / 6;
    }
    EXPECT_GT(volume, 0.04f);
    EXPECT_LT(volume, 0.12f);
    // The slots follow each other and take every triangle.
    uint32_t next = 0;
    for (const MeshSlot& s : m.slots) {
      EXPECT_EQ(s.first_index, next) << s.name;
      EXPECT_GT(s.index_count, 0u) << s.name;
      next += s.index_count;
    }
    EXPECT_EQ(next, m.indices.size());
    // Standing on the ground, 1.8 m tall.
    EXPECT_NEAR(m.bounds_center.y - m.bounds_extents.y, 0, 1e-3f);
    EXPECT_NEAR(m.bounds_center.y + m.bounds_extents.y, 1.8f, 0.08f);
  }
}

// A skinned vertex as the shader places it.
Vec3 skinned(const FramePlan& plan, uint32_t base, const MeshData& m, size_t v) {
  Vec3 p(0);
  const Vec4 at(m.vertices[v].position, 1);
  for (int k = 0; k < 4; ++k) {
    const size_t row = (base + m.skin[v].bones[k]) * 3;
    const Vec3 q(glm::dot(plan.bone_rows[row], at), glm::dot(plan.bone_rows[row + 1], at),
                 glm::dot(plan.bone_rows[row + 2], at));
    p += q * m.skin[v].weights[k];
  }
  return p;
}

TEST(FigureMesh, TheFiguresSlotsDrawOverItsBonesOncePerMaterial) {
  test::RenderWorld w;
  World& world = *w.world;
  GameObject& cam = world.create_object("cam");
  cam.set_tag("MainCamera");
  cam.transform().set_position({0, 1.5f, -5});
  cam.add_component<Camera>();
  GameObject& map = world.create_object("map camera");
  map.transform().set_position({0, 20, 1});
  map.transform().set_euler_angles({90, 0, 0});
  Camera& flat = map.add_component<Camera>();
  flat.target_texture = "map";
  flat.orthographic = true;
  flat.flat_colors = true;
  world.create_object("sun").add_component<Light>().transform().set_euler_angles({50, 30, 0});
  Material top, rest;
  world.begin_loading();
  GameObject& o = world.create_object("figure");
  o.transform().set_position({0.5f, 0, 1});
  Mannequin& figure = o.add_component<Mannequin>();
  figure.height = 1.98f;  // 10 % taller
  figure.figure = "runner";
  figure.material = &top;
  figure.clothes = {&rest, &rest, &rest};  // the hair falls back to the first material
  world.activate_new_objects();
  EXPECT_EQ(o.transform().find("Hips/Spine/Chest_Mesh"), nullptr);  // no plain parts
  Transform& arm = *figure.bone("RightUpperArm");
  arm.set_local_rotation(euler({0, 0, 90}));  // raised sideways
  world.step(test::kDt);

  const FramePlan& plan = w.plan();
  const ViewPlan& view = plan.views[plan.view_count - 1];
  const MeshData& m = *find_mesh("runner");
  std::map<const Material*, int> draws;
  const DrawBatch* any = nullptr;
  for (const DrawBatch& b : view.opaque) {
    if (b.mesh != &m) continue;
    ++draws[b.material];
    EXPECT_GT(b.index_count, 0u);
    any = &b;
  }
  EXPECT_EQ(draws[&top], 2);   // the top and the hair
  EXPECT_EQ(draws[&rest], 3);  // trousers, shoes, skin
  ASSERT_NE(any, nullptr);
  const uint32_t base = static_cast<uint32_t>(plan.instances[any->first].model_rows[0].x);
  EXPECT_EQ(plan.bone_rows.size(), (base + m.bones.size()) * 3);
  // Every vertex keeps its place relative to the bone it follows most.
  for (size_t v = 0; v < m.vertices.size(); v += 7) {
    const size_t bone = m.skin[v].bones[0];
    if (m.skin[v].weights[0] < 0.999f) continue;
    const Transform& t = *figure.bone(m.bones[bone]);
    const Vec3 rest_offset = (m.vertices[v].position - m.bind_positions[bone]) * 1.1f;
    const Vec3 want = t.transform_point(rest_offset);
    ASSERT_NEAR(distance(skinned(plan, base, m, v), want), 0, 1e-4f) << m.bones[bone];
  }
  // The shadow cascades and the minimap's flat view draw the whole figure at once.
  int casters = 0;
  for (const DrawBatch& b : plan.sun.casters) {
    if (b.mesh == &m) {
      ++casters;
      EXPECT_EQ(b.index_count, 0u);
    }
  }
  EXPECT_GE(casters, 1);
  ASSERT_EQ(plan.view_count, 2u);
  int flat_draws = 0;
  for (const DrawBatch& b : plan.views[0].opaque) {
    if (b.mesh == &m) {
      ++flat_draws;
      EXPECT_EQ(b.index_count, 0u);
    }
  }
  EXPECT_EQ(flat_draws, 1);
}

}  // namespace
}  // namespace fr

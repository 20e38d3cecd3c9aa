// The skinned figures in thirty of the clips' most extreme poses (the deepest crouch, the full
// stride, climbing, the ladder, the takedown, the lying guard...), skinned with the very matrices
// the renderer hands the GPU: no face turns inside out in sight (but for a few in the crease of
// a knee or hip bent double, where linear blending folds the skin), and no part comes away from
// the part it hangs on (an arm from the torso, a hand from its sleeve, a shoe from its leg),
// which would open a gap to see through.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>

#include "engine/render/mesh_library.h"
#include "engine/render/render_service.h"
#include "game/game_types.h"
#include "platform/animation.h"
#include "platform/render.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

using fr::FramePlan;
using fr::MeshData;
using fr::Vec3;

struct Pose {
  const char* figure;  // "runner" plays the player's controller, "guard" the guard's
  const char* state;
  int layer;
  float time;  // normalised
};

const Pose kPoses[] = {
    {"runner", "Walk", 0, 0.25f},         {"runner", "Jog", 0, 0.3f},
    {"runner", "Sprint", 0, 0.25f},       {"runner", "Sprint", 0, 0.75f},
    {"runner", "Sprint_Stop", 0, 0.5f},   {"runner", "Jog_Stop", 0, 0.4f},
    {"runner", "Stealth_1", 0, 0.35f},    {"runner", "Stealth_1", 0, 0.7f},
    {"runner", "Cheer_1", 0, 0.5f},       {"runner", "Rapping_1", 0, 0.5f},
    {"runner", "HardLand", 1, 0.25f},     {"runner", "Fall_Land", 1, 0.3f},
    {"runner", "Run_Jump", 1, 0.4f},      {"runner", "SuperFall1", 1, 0.5f},
    {"runner", "SuperFall2", 1, 0.5f},    {"runner", "SuperFall4", 1, 0.5f},
    {"runner", "Climb_1", 1, 0.2f},       {"runner", "Climb_1", 1, 0.5f},
    {"runner", "Climb_1", 1, 0.8f},       {"runner", "ClimbOver", 1, 0.5f},
    {"runner", "StepUp_1", 1, 0.5f},      {"runner", "Slide_2", 1, 0.5f},
    {"runner", "Ladder_Start", 1, 0.6f},  {"runner", "Ladder_Climb", 1, 0.25f},
    {"runner", "Ladder_Climb", 1, 0.75f}, {"runner", "Ladder_End", 1, 0.5f},
    {"runner", "Start_Sit", 2, 0.95f},    {"runner", "Grafitti", 3, 0.5f},
    {"guard", "Stealth_1", 0, 0.5f},      {"guard", "Lying", 0, 0.5f},
};

// The pieces of a mesh: its connected sets of triangles, each a closed surface.
std::vector<std::vector<uint32_t>> pieces(const MeshData& m) {
  std::vector<uint32_t> root(m.vertices.size());
  std::iota(root.begin(), root.end(), 0u);
  auto find = [&](uint32_t v) {
    while (root[v] != v)
      v = root[v] = root[root[v]];
    return v;
  };
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    root[find(m.indices[t + 1])] = find(m.indices[t]);
    root[find(m.indices[t + 2])] = find(m.indices[t]);
  }
  std::map<uint32_t, size_t> index;
  std::vector<std::vector<uint32_t>> out;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const uint32_t r = find(m.indices[t]);
    auto [it, added] = index.try_emplace(r, out.size());
    if (added) out.emplace_back();
    auto& tri = out[it->second];
    tri.insert(tri.end(), {m.indices[t], m.indices[t + 1], m.indices[t + 2]});
  }
  return out;
}

// How many times the closed surface winds round the point: about 1 inside, 0 outside.
float winding(const std::vector<Vec3>& p, const std::vector<uint32_t>& tris, Vec3 at) {
  double total = 0;
  for (size_t t = 0; t < tris.size(); t += 3) {
    const Vec3 a = p[tris[t]] - at, b = p[tris[t + 1]] - at, c = p[tris[t + 2]] - at;
    const float la = glm::length(a), lb = glm::length(b), lc = glm::length(c);
    const float num = glm::dot(a, glm::cross(b, c));
    const float den =
        la * lb * lc + glm::dot(a, b) * lc + glm::dot(b, c) * la + glm::dot(c, a) * lb;
    total += 2 * std::atan2(num, den);
  }
  return static_cast<float>(std::abs(total) / (4 * fr::kPi));
}

// A piece by where its middle is at rest, for the messages.
std::string describe(const MeshData& m, const std::vector<uint32_t>& tris) {
  Vec3 sum(0);
  for (uint32_t v : tris)
    sum += m.vertices[v].position;
  const Vec3 c = sum / static_cast<float>(tris.size());
  return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ")";
}

struct PoseWorld {
  fr::test::TestWorld t;
  fr::Animator* runner = nullptr;
  fr::Animator* guard = nullptr;

  PoseWorld() {
    fr::register_game_types();
    dynamic_cast<fr::RenderService&>(t.world->renderer()).set_plans_frames(true);
    fr::load_scene_json(*t.world, nlohmann::json::parse(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [1, 1.5, -6],
       "components": [{"type": "Camera"}]},
      {"name": "Runner", "position": [0, 0, 0], "components": [
        {"type": "Mannequin", "figure": "runner"},
        {"type": "Animator", "controller": "anim/player.json"}]},
      {"name": "Guard", "position": [2, 0, 0], "components": [
        {"type": "Mannequin", "figure": "guard"},
        {"type": "Animator", "controller": "anim/guard.json"}]}]})"),
                        "poses.json");
    runner = t.world->find("Runner")->get_component<fr::Animator>();
    guard = t.world->find("Guard")->get_component<fr::Animator>();
  }

  // The figure's vertices as the renderer's matrices place them this frame.
  struct Skinned {
    std::vector<Vec3> position, normal;
  };
  Skinned skinned(const MeshData& m) {
    const FramePlan& plan = dynamic_cast<fr::RenderService&>(t.world->renderer()).last_plan();
    const fr::ViewPlan& view = plan.views[plan.view_count - 1];
    uint32_t base = 0;
    bool found = false;
    for (const fr::DrawBatch& b : view.opaque) {
      if (b.mesh == &m) {
        base = static_cast<uint32_t>(plan.instances[b.first].model_rows[0].x);
        found = true;
      }
    }
    EXPECT_TRUE(found) << m.name << " is not drawn";
    Skinned out{std::vector<Vec3>(m.vertices.size(), Vec3(0)),
                std::vector<Vec3>(m.vertices.size(), Vec3(0))};
    if (!found) return out;
    for (size_t v = 0; v < m.vertices.size(); ++v) {
      const fr::Vec4 at(m.vertices[v].position, 1), n(m.vertices[v].normal, 0);
      for (int k = 0; k < 4; ++k) {
        const size_t row = (base + m.skin[v].bones[k]) * 3;
        const fr::Vec4* r = &plan.bone_rows[row];
        const float w = m.skin[v].weights[k];
        out.position[v] += w * Vec3(glm::dot(r[0], at), glm::dot(r[1], at), glm::dot(r[2], at));
        out.normal[v] += w * Vec3(glm::dot(r[0], n), glm::dot(r[1], n), glm::dot(r[2], n));
      }
    }
    return out;
  }
};

// Which piece each piece rests in at rest, and through which of its vertices: the one it must
// stay attached to.
struct Attachment {
  size_t piece, host;
  std::vector<uint32_t> inside;  // its vertices inside the host at rest
};

// The bones a piece's vertices follow.
std::set<std::string> bones_of(const MeshData& m, const std::vector<uint32_t>& tris) {
  std::set<std::string> out;
  for (uint32_t v : tris) {
    for (int k = 0; k < 4; ++k) {
      if (m.skin[v].weights[k] > 0) out.insert(m.bones[m.skin[v].bones[k]]);
    }
  }
  return out;
}

// Two pieces hang together when they follow a bone in common or a bone and its parent (a hand
// and its sleeve, a shoe and its leg), not merely when they touch at rest (a hand by the thigh).
bool linked(const std::set<std::string>& a, const std::set<std::string>& b,
            const fr::Mannequin& skeleton) {
  auto parent = [&](const std::string& bone) {
    const fr::Transform* t = skeleton.bone(bone)->parent();
    return t ? t->object().name() : std::string();
  };
  for (const std::string& x : a) {
    if (b.count(x) || b.count(parent(x))) return true;
  }
  for (const std::string& y : b) {
    if (a.count(parent(y))) return true;
  }
  return false;
}

std::vector<Attachment> attachments(const MeshData& m,
                                    const std::vector<std::vector<uint32_t>>& parts,
                                    const fr::Mannequin& skeleton) {
  std::vector<Vec3> rest;
  for (const fr::MeshVertex& v : m.vertices)
    rest.push_back(v.position);
  std::vector<Attachment> out;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::vector<uint32_t> own(parts[i]);
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    const std::set<std::string> bones = bones_of(m, parts[i]);
    Attachment best{i, i, {}};
    for (size_t h = 0; h < parts.size(); ++h) {
      if (h == i || parts[h].size() < parts[i].size()) continue;  // held by a larger piece
      if (!linked(bones, bones_of(m, parts[h]), skeleton)) continue;
      Attachment a{i, h, {}};
      for (uint32_t v : own) {
        if (winding(rest, parts[h], rest[v]) > 0.5f) a.inside.push_back(v);
      }
      if (a.inside.size() > best.inside.size()) best = a;
    }
    if (best.host != i) out.push_back(best);
  }
  return out;
}

TEST(FigurePoses, ThirtyExtremePosesKeepTheFacesOutwardAndEveryPartAttached) {
  PoseWorld w;
  const MeshData* meshes[2] = {fr::find_mesh("runner"), fr::find_mesh("guard")};
  std::vector<std::vector<uint32_t>> parts[2];
  std::vector<Attachment> held[2];
  for (int f = 0; f < 2; ++f) {
    parts[f] = pieces(*meshes[f]);
    held[f] = attachments(*meshes[f], parts[f], *w.runner->get_component<fr::Mannequin>());
    // Every piece but the torso hangs on another: limbs, hands, shoes, the head and its parts.
    EXPECT_EQ(held[f].size() + 1, parts[f].size()) << meshes[f]->name;
  }
  for (const Pose& pose : kPoses) {
    SCOPED_TRACE(std::string(pose.figure) + " " + pose.state + " at " + std::to_string(pose.time));
    const int f = std::string(pose.figure) == "runner" ? 0 : 1;
    fr::Animator& a = f == 0 ? *w.runner : *w.guard;
    for (int layer = 1; layer < a.layer_count(); ++layer)
      a.play("Null", layer);
    ASSERT_TRUE(a.has_state(pose.state, pose.layer));
    a.play(pose.state, pose.layer, pose.time);
    w.t.world->step(1.0f / 600);
    ASSERT_EQ(a.current_state(pose.layer).name, pose.state);
    const MeshData& m = *meshes[f];
    const PoseWorld::Skinned p = w.skinned(m);

    // A face is inside out when its winding turns against the surface's facing there: its
    // vertices' normals, turned by their bones as the shader turns them.
    int inverted = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      const uint32_t i0 = m.indices[t], i1 = m.indices[t + 1], i2 = m.indices[t + 2];
      const Vec3 face =
          glm::cross(p.position[i1] - p.position[i0], p.position[i2] - p.position[i0]);
      if (glm::dot(face, p.normal[i0] + p.normal[i1] + p.normal[i2]) >= 0) continue;
      // Folded into the body (the inside of a knee bent double): out of sight.
      const Vec3 middle = (p.position[i0] + p.position[i1] + p.position[i2]) / 3.0f;
      if (winding(p.position, m.indices, middle) > 1.0f) continue;
      // Linear blending folds a knee or a hip bent double over itself in its crease: a few
      // faces there may turn; none anywhere else.
      ++inverted;
      for (uint32_t i : {i0, i1, i2}) {
        const std::string& bone = m.bones[m.skin[i].bones[0]];
        EXPECT_TRUE(bone == "Hips" || bone.ends_with("UpperLeg") || bone.ends_with("LowerLeg"))
            << "a face turned inside out near " << describe(m, {i0, i1, i2}) << " (" << bone << ")";
      }
    }
    EXPECT_LE(inverted, 10);

    for (const Attachment& at : held[f]) {
      // Those inside at rest first (mostly still in), then any other.
      bool attached = false;
      const std::vector<uint32_t>* order[2] = {&at.inside, &parts[f][at.piece]};
      for (const std::vector<uint32_t>* vertices : order) {
        for (size_t k = 0; k < vertices->size() && !attached; ++k) {
          const Vec3 v = p.position[(*vertices)[k]];
          attached = winding(p.position, parts[f][at.host], v) > 0.5f;
        }
      }
      // Or the host reaching into the piece (an arm raised overhead still wraps the shoulder).
      const std::vector<uint32_t>& host = parts[f][at.host];
      for (size_t k = 0; k < host.size() && !attached; ++k)
        attached = winding(p.position, parts[f][at.piece], p.position[host[k]]) > 0.5f;
      EXPECT_TRUE(attached) << "the piece around " << describe(m, parts[f][at.piece])
                            << " came away from the one around " << describe(m, parts[f][at.host]);
    }
  }
}

}  // namespace
}  // namespace game

/*
 * Turns a collider component into the matching Bullet collision shape at its object's scale. The
 * concrete collider type is found with dynamic_cast and its dimensions go to a builder; boxes,
 * spheres and capsules take the absolute scale and a minimum size, so mirrored or zero scales
 * still give a solid shape. A mesh shape only points at its triangles, so these are handed back
 * beside it and must outlive it. The centre offset is reported separately, unscaled.
 */
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_convert.h"

namespace fr {
namespace {

// Bullet rounds a box's edges by its margin; a small one keeps boxes square where the mover and
// the queries meet them.
constexpr float kBoxMargin = 0.005f;
// Floor for half extents and radii, so that a zero size or scale does not collapse a shape.
constexpr float kMinSize = 1e-4f;

Vec3 abs3(Vec3 v) {
  return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}

std::unique_ptr<btCollisionShape> box_shape(Vec3 size, Vec3 scale) {
  // Size (2, 1, 0) at scale (-1, 2, 1) gives half extents (1, 1, 0.0001).
  Vec3 half = glm::max(abs3(size * scale) * 0.5f, Vec3(kMinSize));
  auto box = std::make_unique<btBoxShape>(to_bt(half));
  float smallest = std::min({half.x, half.y, half.z});
  // Bullet takes the margin out of the box's extents, so it has to stay below the smallest one: a
  // half extent of 0.004 gets a margin of 0.002.
  box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
  return box;
}

std::unique_ptr<btCollisionShape> capsule_shape(float radius, float height, int axis, Vec3 scale) {
  Vec3 s = abs3(scale);
  axis = std::clamp(axis, 0, 2);
  float across = axis == 0   ? std::max(s.y, s.z)
                 : axis == 1 ? std::max(s.x, s.z)
                             : std::max(s.x, s.y);
  float r = std::max(radius * across, kMinSize);
  float h = height * s[axis];
  // The height includes both caps, while Bullet wants only the part between the cap centres.
  // Radius 0.5 and height 2 leave 1; height 0.5 leaves 0, a sphere.
  float cylinder = std::max(h - 2 * r, 0.0f);
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
  return std::make_unique<btCapsuleShape>(r, cylinder);
}

std::unique_ptr<btCollisionShape> mesh_shape(const MeshCollider& m, Vec3 scale,
                                             std::unique_ptr<CollisionMeshData>& out) {
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  m.triangles(vertices, indices);
  auto data = std::make_unique<CollisionMeshData>();
  for (Vec3 v : vertices)
    data->vertices.push_back(to_bt(v * scale));
  int count = static_cast<int>(vertices.size());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    // A triangle naming a vertex outside the list is dropped whole, since Bullet would read past
    // the array.
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
    data->indices.insert(data->indices.end(), {a, b, c});
  }
  if (data->indices.empty()) {
    out.reset();
    return std::make_unique<btEmptyShape>();
  }
  // The array keeps raw pointers into both vectors, so neither may grow from here on.
  data->array = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(data->indices.size() / 3), data->indices.data(),
      static_cast<int>(3 * sizeof(int)), static_cast<int>(data->vertices.size()),
      data->vertices[0].m_floats, static_cast<int>(sizeof(btVector3)));
  auto shape = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true);
  // Moving the pointer leaves the data at the same address, so the shape's reference to it stays
  // valid.
  out = std::move(data);
  return shape;
}

}  // namespace

std::unique_ptr<btCollisionShape> make_shape(const Collider& c, Vec3 scale,
                                             std::unique_ptr<CollisionMeshData>& mesh) {
  if (auto* m = dynamic_cast<const CharacterController*>(&c)) {
    // The mover stays upright and unscaled: its capsule is what the level designer typed.
    return capsule_shape(m->radius(), m->height(), 1, Vec3(1));
  }
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) return box_shape(b->size(), scale);
  if (auto* s = dynamic_cast<const SphereCollider*>(&c)) {
    Vec3 a = abs3(scale);
    // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 3, 2) becomes
    // 1.5.
    float r = std::max(s->radius() * std::max({a.x, a.y, a.z}), kMinSize);
    return std::make_unique<btSphereShape>(r);
  }
  if (auto* k = dynamic_cast<const CapsuleCollider*>(&c)) {
    return capsule_shape(k->radius(), k->height(), k->direction(), scale);
  }
  if (auto* m = dynamic_cast<const MeshCollider*>(&c)) return mesh_shape(*m, scale, mesh);
  return std::make_unique<btEmptyShape>();
}

Vec3 local_center(const Collider& c) {
  if (auto* b = dynamic_cast<const BoxCollider*>(&c)) return b->center();
  if (auto* s = dynamic_cast<const SphereCollider*>(&c)) return s->center();
  if (auto* k = dynamic_cast<const CapsuleCollider*>(&c)) return k->center();
  if (auto* m = dynamic_cast<const CharacterController*>(&c)) return m->center();
  return Vec3(0);
}

}  // namespace fr

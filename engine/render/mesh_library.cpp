/*
 * Builds the meshes in code. A Builder gathers the vertices and triangles of one shape, settles
 * each triangle's winding from its normals and fits the bounds when the shape is finished. The
 * primitives come first, because the drone and the aircraft are assembled from moved and tinted
 * copies of them. The finished list sits in a function static that is const, so pointers into it,
 * such as those from find_mesh, stay good while the program runs. The sprite quad is kept apart
 * from that list.
 */
#include "engine/render/mesh_library.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace fr {
namespace {

// Collects triangles; every face is given with its outward normal and wound so that
// cross(b - a, c - a) points outwards.
class Builder {
 public:
  // Only the pointer is kept, so the name must outlive the mesh; string literals do.
  explicit Builder(const char* name) { mesh_.name = name; }

  uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv, const uint8_t* rgba = kWhite) {
    MeshVertex v{p, n, uv, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    mesh_.vertices.push_back(v);
    return static_cast<uint32_t>(mesh_.vertices.size() - 1);
  }
  // Adds a triangle, flipping it when needed so it faces along its vertices' normals.
  void triangle(uint32_t a, uint32_t b, uint32_t c) {
    // The cross product gives the side the corners face as listed, and the summed vertex normals
    // give the side wanted. Swapping two corners reverses the first, so callers may list corners
    // in either direction, but the normals must be right.
    const auto& v = mesh_.vertices;
    Vec3 n = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    Vec3 want = v[a].normal + v[b].normal + v[c].normal;
    if (glm::dot(n, want) < 0) std::swap(b, c);
    mesh_.indices.push_back(a);
    mesh_.indices.push_back(b);
    mesh_.indices.push_back(c);
  }
  // Splits along the diagonal from a to c, so the corners must go round the edge in order.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }
  // Copies another mesh in, moved by m and tinted.
  void append(const MeshData& part, const Mat4& m, const uint8_t* rgba) {
    const uint32_t base = static_cast<uint32_t>(mesh_.vertices.size());
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
    // where m itself would tilt them. It needs an invertible m, so no scale may be 0.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (const MeshVertex& v : part.vertices) {
      MeshVertex w = v;
      w.position = Vec3(m * Vec4(v.position, 1));
      w.normal = glm::normalize(nm * v.normal);
      for (int i = 0; i < 4; ++i)
        w.color[i] = static_cast<uint8_t>(v.color[i] * rgba[i] / 255);
      mesh_.vertices.push_back(w);
    }
    // The part's indices count from its own first vertex, hence the shift by base. Winding is not
    // checked again here, so m must not mirror; the scales used below are all positive.
    for (uint32_t i : part.indices)
      mesh_.indices.push_back(base + i);
  }

  // Moves the mesh out, so a Builder makes one mesh and is then spent.
  MeshData finish() {
    fit_bounds(mesh_);
    return std::move(mesh_);
  }

  static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

 private:
  MeshData mesh_;
};

MeshData make_box() {
  Builder b("box");
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3 n : normals) {
    // Two axes across the face.
    Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    // With v = n x u, the corners below already run so that their cross product is n. Each face
    // has its own four vertices, because a shared corner could carry only one normal and the edges
    // would shade as if rounded.
    Vec3 v = glm::cross(n, u);
    Vec3 c = n * 0.5f;
    uint32_t i0 = b.vertex(c - u * 0.5f - v * 0.5f, n, {0, 0});
    uint32_t i1 = b.vertex(c + u * 0.5f - v * 0.5f, n, {1, 0});
    uint32_t i2 = b.vertex(c + u * 0.5f + v * 0.5f, n, {1, 1});
    uint32_t i3 = b.vertex(c - u * 0.5f + v * 0.5f, n, {0, 1});
    b.quad(i0, i1, i2, i3);
  }
  return b.finish();
}

// A sphere of radius r around (0, y_mid, 0), or a capsule when half_length > 0: the two
// hemispheres are pulled apart by half_length each way.
MeshData make_round(const char* name, float r, float half_length, int segments, int rings) {
  Builder b(name);
  std::vector<uint32_t> row_prev, row;
  // A capsule has one ring more, as the equator is made twice. With 16 rings, ring 8 is the
  // equator moved up and ring 9 is k = 8 again moved down; the band between them is the straight
  // wall. The ring count must be even for the split to fall on the equator.
  const int total_rings = rings + (half_length > 0 ? 1 : 0);
  for (int ring = 0; ring <= total_rings; ++ring) {
    // Rings of the upper hemisphere, then (for capsules) the same rings shifted down.
    int k = ring;
    float shift = half_length;
    if (half_length > 0 && ring > rings / 2) {
      k = ring - 1;
      shift = -half_length;
    }
    const float phi = kPi * static_cast<float>(k) / static_cast<float>(rings);  // 0 at the top
    row.clear();
    // Runs to segments inclusive: the last column repeats the first one's position with u = 1
    // instead of 0, so the texture does not run backwards across the seam.
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      Vec3 p = n * r + Vec3(0, shift, 0);
      float height = 2 * (r + half_length);
      Vec2 uv(static_cast<float>(s) / static_cast<float>(segments),
              (p.y + r + half_length) / height);
      row.push_back(b.vertex(p, n, uv));
    }
    if (ring > 0) {
      for (int s = 0; s < segments; ++s) {
        const size_t i = static_cast<size_t>(s);
        // At the poles a whole row falls on one point, so one triangle of each pair there has
        // practically no area.
        b.triangle(row_prev[i], row_prev[i + 1], row[i + 1]);
        b.triangle(row_prev[i], row[i + 1], row[i]);
      }
    }
    std::swap(row_prev, row);
  }
  return b.finish();
}

MeshData make_cylinder(const char* name, float r, float half_height, int segments) {
  Builder b(name);
  std::vector<uint32_t> top, bottom;
  for (int s = 0; s <= segments; ++s) {
    const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    Vec3 n(std::cos(theta), 0, std::sin(theta));
    const float u = static_cast<float>(s) / static_cast<float>(segments);
    top.push_back(b.vertex(n * r + Vec3(0, half_height, 0), n, {u, 1}));
    bottom.push_back(b.vertex(n * r - Vec3(0, half_height, 0), n, {u, 0}));
  }
  for (size_t s = 0; s < static_cast<size_t>(segments); ++s) {
    b.quad(bottom[s], bottom[s + 1], top[s + 1], top[s]);
  }
  for (float side : {1.0f, -1.0f}) {
    Vec3 n(0, side, 0);
    // The caps have their own vertices, since the wall's normals point sideways. The rim runs the
    // same way for both caps: from +X towards +Z the cross product points down, so triangle()
    // flips the top cap and leaves the bottom one.
    uint32_t centre = b.vertex(n * half_height, n, {0.5f, 0.5f});
    std::vector<uint32_t> rim;
    for (int s = 0; s <= segments; ++s) {
      const float theta = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      Vec3 d(std::cos(theta), 0, std::sin(theta));
      rim.push_back(b.vertex(d * r + n * half_height, n, {0.5f + d.x * 0.5f, 0.5f + d.z * 0.5f}));
    }
    for (size_t s = 0; s < static_cast<size_t>(segments); ++s)
      b.triangle(centre, rim[s], rim[s + 1]);
  }
  return b.finish();
}

MeshData make_plane() {
  Builder b("plane");
  // Ten cells a side make 11 x 11 = 121 vertices over -5 to 5. They are stored row by row, so
  // at(3, 2) reads place 2 * 11 + 3 = 25.
  constexpr int kCells = 10;
  std::vector<uint32_t> grid;
  for (int z = 0; z <= kCells; ++z) {
    for (int x = 0; x <= kCells; ++x) {
      const float u = static_cast<float>(x) / kCells, v = static_cast<float>(z) / kCells;
      grid.push_back(b.vertex({u * 10 - 5, 0, v * 10 - 5}, {0, 1, 0}, {u, v}));
    }
  }
  auto at = [&](int x, int z) { return grid[static_cast<size_t>(z * (kCells + 1) + x)]; };
  for (int z = 0; z < kCells; ++z) {
    for (int x = 0; x < kCells; ++x)
      b.quad(at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1));
  }
  return b.finish();
}

MeshData make_quad(const char* name) {
  Builder b(name);
  // The face looks along -Z. The corners below run the other way round, so triangle() flips both
  // halves.
  const Vec3 n(0, 0, -1);
  uint32_t a = b.vertex({-0.5f, -0.5f, 0}, n, {0, 0});
  uint32_t c = b.vertex({0.5f, -0.5f, 0}, n, {1, 0});
  uint32_t d = b.vertex({0.5f, 0.5f, 0}, n, {1, 1});
  uint32_t e = b.vertex({-0.5f, 0.5f, 0}, n, {0, 1});
  b.quad(a, c, d, e);
  return b.finish();
}

Mat4 place(Vec3 position, Vec3 scale, Vec3 euler_degrees = {0, 0, 0}) {
  // The scale applies first, along the part's own axes, then the turn, then the move. A part is
  // therefore sized before it is turned.
  Mat4 m = glm::translate(Mat4(1), position);
  m = m * glm::mat4_cast(euler(euler_degrees));
  return glm::scale(m, scale);
}

// A quadcopter about 0.7 m across: a body, four arms, four rotor discs and a camera eye.
MeshData make_drone(const MeshData& box, const MeshData& sphere, const MeshData& cylinder) {
  Builder b("drone");
  const uint8_t body[4] = {70, 74, 82, 255}, arm[4] = {40, 40, 44, 255};
  const uint8_t rotor[4] = {25, 25, 28, 255}, lamp[4] = {230, 60, 40, 255};
  const uint8_t eye[4] = {20, 30, 60, 255};
  b.append(box, place({0, 0, 0}, {0.26f, 0.08f, 0.34f}), body);
  b.append(box, place({0, 0.06f, -0.02f}, {0.16f, 0.05f, 0.2f}), arm);
  for (int i = 0; i < 4; ++i) {
    // The two low bits of i pick the corner: i = 1 gives sx = 1 and sz = -1. The arm is centred
    // halfway to the tip and turned by 45 degrees times the product of the signs, here -45, to lie
    // along that diagonal.
    const float sx = (i & 1) ? 1.0f : -1.0f, sz = (i & 2) ? 1.0f : -1.0f;
    const Vec3 tip(sx * 0.27f, 0.02f, sz * 0.27f);
    b.append(box, place(tip * 0.5f, {0.04f, 0.03f, 0.4f}, {0, sx * sz * 45.0f, 0}), arm);
    b.append(cylinder, place(tip + Vec3(0, 0.02f, 0), {0.05f, 0.03f, 0.05f}), arm);
    // The cylinder primitive is 2 tall and 1 across, so the Y scale is half the height: this disc
    // is 0.24 wide and 0.008 thick.
    b.append(cylinder, place(tip + Vec3(0, 0.055f, 0), {0.24f, 0.004f, 0.24f}), rotor);
    b.append(sphere, place(tip - Vec3(0, 0.03f, 0), {0.03f, 0.03f, 0.03f}), lamp);
  }
  b.append(sphere, place({0, -0.03f, 0.17f}, {0.08f, 0.08f, 0.08f}), eye);
  return b.finish();
}

// A twin-engine airliner about 16 m long and 15 m across, nose along +Z.
MeshData make_aircraft(const MeshData& box, const MeshData& sphere, const MeshData& capsule,
                       const MeshData& cylinder) {
  // The capsule is 2 tall and 1 across, so the scale of 8 along its own Y gives 16 of length once
  // it is turned, and 1.6 gives the width.
  Builder b("aircraft");
  const uint8_t hull[4] = {236, 238, 242, 255}, stripe[4] = {40, 80, 160, 255};
  const uint8_t dark[4] = {50, 54, 60, 255}, glass[4] = {30, 40, 60, 255};
  // Fuselage: a capsule lying along Z (the capsule's axis is Y).
  b.append(capsule, place({0, 0, 0}, {1.6f, 8, 1.6f}, {90, 0, 0}), hull);
  b.append(box, place({0, -0.1f, 0}, {1.64f, 0.25f, 12}), stripe);
  b.append(sphere, place({0, 0.35f, 7.0f}, {1.1f, 0.7f, 1.4f}), glass);
  // Wings, slightly swept, and the engines under them.
  for (float side : {-1.0f, 1.0f}) {
    // Before the sweep the wing starts at 3.8 - 3.2 = 0.6 from the middle, inside the hull's
    // radius of 0.8, so no gap shows. Multiplying the angle by side mirrors the sweep without a
    // negative scale.
    b.append(box, place({side * 3.8f, -0.35f, 0.2f}, {6.4f, 0.22f, 2.2f}, {0, side * -12.0f, 0}),
             hull);
    b.append(cylinder, place({side * 3.2f, -1.0f, 1.3f}, {0.9f, 1.3f, 0.9f}, {90, 0, 0}), dark);
    b.append(box, place({side * 2.2f, 0.9f, -6.6f}, {2.6f, 0.16f, 1.2f}, {0, side * -15.0f, 0}),
             hull);
  }
  // Tail fin.
  b.append(box, place({0, 2.0f, -6.8f}, {0.22f, 2.8f, 1.8f}, {-20, 0, 0}), stripe);
  return b.finish();
}

std::vector<MeshData> build_library() {
  std::vector<MeshData> meshes;
  meshes.push_back(make_box());
  meshes.push_back(make_round("sphere", 0.5f, 0, 24, 16));
  meshes.push_back(make_round("capsule", 0.5f, 0.5f, 24, 16));
  meshes.push_back(make_cylinder("cylinder", 0.5f, 1.0f, 24));
  meshes.push_back(make_plane());
  meshes.push_back(make_quad("quad"));
  // The parts are picked by position: 0 box, 1 sphere, 2 capsule, 3 cylinder. Putting a mesh in
  // before these shifts them, and the ids given out below as well.
  MeshData drone = make_drone(meshes[0], meshes[1], meshes[3]);
  MeshData aircraft = make_aircraft(meshes[0], meshes[1], meshes[2], meshes[3]);
  meshes.push_back(std::move(drone));
  meshes.push_back(std::move(aircraft));
  meshes.push_back(make_runner_figure());
  meshes.push_back(make_guard_figure());
  for (size_t i = 0; i < meshes.size(); ++i)
    meshes[i].id = static_cast<int>(i);
  return meshes;
}

}  // namespace

void fit_bounds(MeshData& mesh) {
  // Starts inside out so that the first vertex sets both ends. The mesh needs at least one vertex:
  // with none the extents come out as -1e30.
  Vec3 lo(1e30f), hi(-1e30f);
  for (const MeshVertex& v : mesh.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  mesh.bounds_center = (lo + hi) * 0.5f;
  mesh.bounds_extents = (hi - lo) * 0.5f;
}

const std::vector<MeshData>& mesh_library() {
  static const std::vector<MeshData> library = build_library();
  return library;
}

const MeshData* find_mesh(std::string_view name) {
  for (const MeshData& m : mesh_library()) {
    // Compares the text exactly, case included.
    if (name == m.name) return &m;
  }
  return nullptr;
}

const MeshData& sprite_quad() {
  static const MeshData quad = [] {
    MeshData q = make_quad("sprite");
    // Outside the range of library ids, which are positions from 0 up.
    q.id = -1;
    return q;
  }();
  return quad;
}

}  // namespace fr

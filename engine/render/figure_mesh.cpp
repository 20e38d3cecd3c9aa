// The figures' skinned meshes: one low-poly surface per character, shaped around the mannequin's
// skeleton at its 1.8 m rest pose (an I-pose facing +Z, feet on the ground at the origin). Every
// part is a closed loft of rings along a bone (torso, limbs, head, shoes) whose vertices follow
// up to four bones, blended across each joint so that an elbow, a knee, a shoulder or a hip bends
// as one surface. The clothes are material slots (runs of triangles); small details (the shoes'
// soles, eyes, a badge) are vertex tints of their slot.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh_library.h"

namespace fr {
namespace {

// The skeleton's bones, in the mannequin's order, and where each stands at rest.
enum Bone : uint8_t {
  kHips,
  kSpine,
  kChest,
  kNeck,
  kHead,
  kLeftShoulder,
  kLeftUpperArm,
  kLeftLowerArm,
  kLeftHand,
  kLeftUpperLeg,
  kLeftLowerLeg,
  kLeftFoot,
  kRightShoulder,
  kRightUpperArm,
  kRightLowerArm,
  kRightHand,
  kRightUpperLeg,
  kRightLowerLeg,
  kRightFoot,
  kBoneCount,
};

struct BoneRest {
  const char* name;
  Vec3 position;
};

constexpr BoneRest kBones[kBoneCount] = {
    {"Hips", {0, 0.96f, 0}},
    {"Spine", {0, 1.06f, 0}},
    {"Chest", {0, 1.26f, 0}},
    {"Neck", {0, 1.5f, 0}},
    {"Head", {0, 1.6f, 0}},
    {"LeftShoulder", {-0.07f, 1.47f, 0}},
    {"LeftUpperArm", {-0.19f, 1.47f, 0}},
    {"LeftLowerArm", {-0.19f, 1.19f, 0}},
    {"LeftHand", {-0.19f, 0.93f, 0}},
    {"LeftUpperLeg", {-0.1f, 0.92f, 0}},
    {"LeftLowerLeg", {-0.1f, 0.49f, 0}},
    {"LeftFoot", {-0.1f, 0.07f, 0}},
    {"RightShoulder", {0.07f, 1.47f, 0}},
    {"RightUpperArm", {0.19f, 1.47f, 0}},
    {"RightLowerArm", {0.19f, 1.19f, 0}},
    {"RightHand", {0.19f, 0.93f, 0}},
    {"RightUpperLeg", {0.1f, 0.92f, 0}},
    {"RightLowerLeg", {0.1f, 0.49f, 0}},
    {"RightFoot", {0.1f, 0.07f, 0}},
};

// The side's bone: the left one for side -1, the right one for +1.
uint8_t sided(uint8_t left, float side) {
  return side < 0 ? left : static_cast<uint8_t>(left + (kRightShoulder - kLeftShoulder));
}

float smooth(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// How far past a joint a vertex has gone into the lower bone, 0 above to 1 below: blended over
// `outer` metres either side of the joint on the outside of the bend, but only `inner` on the
// side it folds into (z towards `fold`), so the skin there creases instead of turning over.
float crease(Vec3 p, float joint, float fold, float inner, float outer) {
  const float half = outer + (inner - outer) * smooth(-0.03f, 0.03f, p.z * fold);
  return smooth(joint + half, joint - half, p.y);
}

struct Influence {
  uint8_t bone;
  float weight;
};
using Influences = std::vector<Influence>;
using WeightFn = std::function<Influences(Vec3)>;
using TintFn = std::function<Vec3(Vec3)>;  // a vertex's tint of its slot's colour, 0..1

// Two bones crossing over: `b` weighs t, `a` the rest.
Influences blend(uint8_t a, uint8_t b, float t) {
  return {{a, 1 - t}, {b, t}};
}

// One ring of a loft: its centre and radii along the loft's two cross axes.
struct Ring {
  Vec3 center;
  float ru, rv;
};

struct FigureStyle {
  const char* name;
  std::vector<std::string> slots;  // names, in slot order
  float build = 1;                 // how broad the torso is
  bool hair = false, hood = false, cap = false, badge = false;
  Vec3 sole{1, 1, 1};  // the shoes' sole tint
};

class FigureBuilder {
 public:
  explicit FigureBuilder(const FigureStyle& style) : slot_indices_(style.slots.size()) {
    mesh_.name = style.name;
    for (const BoneRest& b : kBones) {
      mesh_.bones.emplace_back(b.name);
      mesh_.bind_positions.push_back(b.position);
    }
    for (const std::string& s : style.slots)
      mesh_.slots.push_back({s, 0, 0});
  }

  // A closed loft along `axis` through the rings (the first and last closed by a pole a little
  // beyond them), its cross-section a superellipse of the given exponent (2: an ellipse, larger:
  // boxier) over the axes u and v. slot_of gives each band of triangles (ring i to i + 1, the
  // caps as bands -1 and rings - 1) its material slot.
  void loft(const std::vector<Ring>& rings, Vec3 axis, Vec3 u, Vec3 v, int segments, float exponent,
            const std::function<int(int)>& slot_of, const WeightFn& weights,
            const TintFn& tint = nullptr, float start_pole = -1, float end_pole = -1) {
    const uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
    const uint32_t first_index_count = static_cast<uint32_t>(piece_.size());
    auto se = [exponent](float c) { return std::copysign(std::pow(std::abs(c), 2 / exponent), c); };
    for (const Ring& r : rings) {
      for (int j = 0; j < segments; ++j) {
        const float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        add_vertex(r.center + u * (r.ru * se(std::cos(a))) + v * (r.rv * se(std::sin(a))), weights,
                   tint);
      }
    }
    const Ring& head = rings.front();
    const Ring& tail = rings.back();
    if (start_pole < 0) start_pole = 0.45f * std::min(head.ru, head.rv);
    if (end_pole < 0) end_pole = 0.45f * std::min(tail.ru, tail.rv);
    const uint32_t start = add_vertex(head.center - axis * start_pole, weights, tint);
    const uint32_t end = add_vertex(tail.center + axis * end_pole, weights, tint);
    auto at = [&](size_t ring, int seg) {
      return first + static_cast<uint32_t>(ring * static_cast<size_t>(segments) +
                                           static_cast<size_t>(seg % segments));
    };
    const int n = static_cast<int>(rings.size());
    for (int i = 0; i + 1 < n; ++i) {
      const Vec3 mid =
          (rings[static_cast<size_t>(i)].center + rings[static_cast<size_t>(i + 1)].center) * 0.5f;
      for (int j = 0; j < segments; ++j) {
        const size_t ri = static_cast<size_t>(i);
        triangle(slot_of(i), at(ri, j), at(ri + 1, j), at(ri + 1, j + 1), mid, nullptr);
        triangle(slot_of(i), at(ri, j), at(ri + 1, j + 1), at(ri, j + 1), mid, nullptr);
      }
    }
    for (int j = 0; j < segments; ++j) {
      const Vec3 back = -axis;
      triangle(slot_of(-1), start, at(0, j), at(0, j + 1), head.center, &back);
      triangle(slot_of(n - 1), end, at(static_cast<size_t>(n - 1), j),
               at(static_cast<size_t>(n - 1), j + 1), tail.center, &axis);
    }
    smooth_normals(first, first_index_count);
  }

  // A closed ellipsoid of one slot (ears, a nose, eyes, hair, a visor).
  void ellipsoid(int slot, Vec3 center, Vec3 radii, const WeightFn& weights, int segments = 10,
                 int rings = 6, const TintFn& tint = nullptr) {
    std::vector<Ring> r;
    for (int i = 1; i < rings; ++i) {
      const float phi = kPi * static_cast<float>(i) / static_cast<float>(rings);
      r.push_back({center + Vec3(0, radii.y * -std::cos(phi), 0), radii.x * std::sin(phi),
                   radii.z * std::sin(phi)});
    }
    const float pole = radii.y * (1 - std::cos(kPi / static_cast<float>(rings)));
    loft(
        r, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, segments, 2, [slot](int) { return slot; }, weights,
        tint, pole, pole);
  }

  MeshData finish() {
    for (size_t s = 0; s < slot_indices_.size(); ++s) {
      mesh_.slots[s].first_index = static_cast<uint32_t>(mesh_.indices.size());
      mesh_.slots[s].index_count = static_cast<uint32_t>(slot_indices_[s].size());
      mesh_.indices.insert(mesh_.indices.end(), slot_indices_[s].begin(), slot_indices_[s].end());
    }
    fit_bounds(mesh_);
    return std::move(mesh_);
  }

 private:
  uint32_t add_vertex(Vec3 p, const WeightFn& weights, const TintFn& tint) {
    MeshVertex v{p, {0, 0, 0}, {0, 0}, {255, 255, 255, 255}};
    if (tint) {
      const Vec3 t = glm::clamp(tint(p), Vec3(0), Vec3(1));
      for (int k = 0; k < 3; ++k)
        v.color[k] = static_cast<uint8_t>(std::lround(t[k] * 255));
    }
    mesh_.vertices.push_back(v);
    mesh_.skin.push_back(normalised(weights(p)));
    return static_cast<uint32_t>(mesh_.vertices.size() - 1);
  }

  // The four heaviest influences, scaled to add up to 1 (the last place takes the rounding).
  static SkinWeights normalised(Influences in) {
    std::sort(in.begin(), in.end(),
              [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
    // The same bone named twice counts once.
    Influences merged;
    for (const Influence& i : in) {
      auto same = std::find_if(merged.begin(), merged.end(),
                               [&](const Influence& m) { return m.bone == i.bone; });
      if (same != merged.end()) {
        same->weight += i.weight;
      } else if (i.weight > 1e-4f) {
        merged.push_back(i);
      }
    }
    std::sort(merged.begin(), merged.end(),
              [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
    if (merged.size() > 4) merged.resize(4);
    float total = 0;
    for (const Influence& i : merged)
      total += i.weight;
    SkinWeights w;
    w.weights[0] = 0;
    float given = 0;
    for (size_t k = 0; k < merged.size(); ++k) {
      w.bones[k] = merged[k].bone;
      w.weights[k] = k + 1 == merged.size() ? 1 - given : merged[k].weight / total;
      given += w.weights[k];
    }
    return w;
  }

  // Wound so that cross(b - a, c - a) points away from `inside` (or along `out` when given).
  void triangle(int slot, uint32_t a, uint32_t b, uint32_t c, Vec3 inside, const Vec3* out) {
    const auto& v = mesh_.vertices;
    const Vec3 n = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
    const Vec3 want = out ? *out : (v[a].position + v[b].position + v[c].position) / 3.0f - inside;
    if (glm::dot(n, want) < 0) std::swap(b, c);
    auto& list = slot_indices_[static_cast<size_t>(slot)];
    list.insert(list.end(), {a, b, c});
    piece_.insert(piece_.end(), {a, b, c});
  }

  // Each vertex of the piece just built takes the area-weighted normal of its faces.
  void smooth_normals(uint32_t first_vertex, uint32_t first_index) {
    auto& v = mesh_.vertices;
    for (size_t i = first_index; i + 2 < piece_.size(); i += 3) {
      const uint32_t a = piece_[i], b = piece_[i + 1], c = piece_[i + 2];
      const Vec3 n = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
      v[a].normal += n;
      v[b].normal += n;
      v[c].normal += n;
    }
    for (size_t i = first_vertex; i < v.size(); ++i) {
      const float len = glm::length(v[i].normal);
      v[i].normal = len > 0 ? v[i].normal / len : Vec3(0, 1, 0);
    }
  }

  MeshData mesh_;
  std::vector<std::vector<uint32_t>> slot_indices_;
  std::vector<uint32_t> piece_;  // every triangle so far, for the normals
};

// Slots every figure has, in this order; a figure's own extras (hair, a cap) come after.
enum Slot { kTop, kTrousers, kShoes, kSkin, kExtra };

void build_body(FigureBuilder& b, const FigureStyle& style) {
  const float w = style.build;
  // The torso from the crotch to the top of the neck: trousers up to the waist, the top to the
  // collar, skin above.
  struct TorsoRing {
    float y, half_width, half_depth, z;
  };
  const TorsoRing torso[] = {
      {0.83f, 0.09f, 0.075f, 0},        {0.88f, 0.165f, 0.11f, -0.01f},
      {0.96f, 0.178f, 0.118f, -0.012f}, {1.03f, 0.168f, 0.108f, -0.004f},
      {1.1f, 0.158f, 0.102f, 0.004f},   {1.18f, 0.16f, 0.105f, 0.01f},
      {1.27f, 0.165f, 0.106f, 0.01f},   {1.35f, 0.172f, 0.108f, 0.01f},
      {1.42f, 0.175f, 0.11f, 0.01f},    {1.47f, 0.165f, 0.098f, 0},
      {1.505f, 0.13f, 0.078f, -0.005f}, {1.53f, 0.058f, 0.058f, 0},
      {1.57f, 0.054f, 0.056f, 0.004f},  {1.63f, 0.05f, 0.052f, 0.008f},
  };
  std::vector<Ring> rings;
  for (const TorsoRing& t : torso)
    rings.push_back({{0, t.y, t.z}, t.half_width * w, t.half_depth * w});
  const auto torso_slot = [](int band) {
    if (band < 2) return static_cast<int>(kTrousers);
    return band >= 10 ? static_cast<int>(kSkin) : static_cast<int>(kTop);
  };
  const WeightFn torso_weights = [](Vec3 p) {
    Influences in;
    // Up the spine: hips, spine, chest, neck, head, each blended into the next.
    const float spine = smooth(0.98f, 1.1f, p.y), chest = smooth(1.18f, 1.32f, p.y);
    const float neck = smooth(1.47f, 1.53f, p.y), head = smooth(1.58f, 1.62f, p.y);
    float rest = 1;
    auto take = [&](uint8_t bone, float share) {
      in.push_back({bone, rest * share});
      rest -= rest * share;
    };
    // The shoulders' tops and the pelvis's sides near the hip joints follow those joints a little.
    const float side = std::abs(p.x);
    const float shoulder = smooth(0.07f, 0.16f, side) * smooth(1.36f, 1.46f, p.y) * 0.7f;
    const float thigh = smooth(0.04f, 0.13f, side) * smooth(0.92f, 0.84f, p.y) * 0.45f;
    const float s = p.x < 0 ? -1.0f : 1.0f;
    // The outer edge of the shoulder goes a little way with a raised arm, closing the armpit.
    const float arm = smooth(0.12f, 0.17f, side) * smooth(1.38f, 1.47f, p.y) * 0.45f;
    take(sided(kLeftUpperArm, s), arm);
    take(sided(kLeftShoulder, s), shoulder);
    take(sided(kLeftUpperLeg, s), thigh);
    take(kHead, head);
    take(kNeck, neck);
    take(kChest, chest);
    take(kSpine, spine);
    in.push_back({kHips, rest});
    return in;
  };
  const bool hoodie = style.hood;
  b.loft(rings, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 16, 2.6f, torso_slot, torso_weights,
         [hoodie, badge = style.badge](Vec3 p) {
           // A hoodie's front pocket; a guard's belt and badge.
           if (hoodie && p.z > 0.05f && std::abs(p.x) < 0.11f && p.y > 1.04f && p.y < 1.16f)
             return Vec3(0.78f);
           if (badge && p.y > 1.0f && p.y < 1.045f) return Vec3(0.25f);
           if (badge && p.z > 0.06f && p.x < -0.05f && p.x > -0.11f && p.y > 1.33f && p.y < 1.39f)
             return Vec3(1.0f, 0.85f, 0.3f);
           return Vec3(1);
         });

  for (float s : {-1.0f, 1.0f}) {
    // An arm from inside the shoulder to the cuff, the sleeve its whole length.
    struct LimbRing {
      float y, r_side, r_front;
    };
    const LimbRing arm[] = {
        {1.53f, 0.03f, 0.035f},  {1.5f, 0.05f, 0.052f},    {1.44f, 0.053f, 0.056f},
        {1.36f, 0.05f, 0.053f},  {1.27f, 0.048f, 0.05f},   {1.22f, 0.045f, 0.047f},
        {1.19f, 0.044f, 0.046f}, {1.16f, 0.045f, 0.047f},  {1.1f, 0.047f, 0.048f},
        {1.01f, 0.04f, 0.042f},  {0.955f, 0.045f, 0.047f}, {0.94f, 0.04f, 0.042f},
    };
    std::vector<Ring> arm_rings;
    // The top reaches in over the shoulder joint, inside the torso.
    for (const LimbRing& r : arm)
      arm_rings.push_back(
          {{s * (0.19f - 1.5f * std::max(r.y - 1.47f, 0.0f)), r.y, 0}, r.r_side, r.r_front});
    const WeightFn arm_weights = [s](Vec3 p) {
      const float shoulder = smooth(1.45f, 1.56f, p.y) * 0.15f;
      const float lower = crease(p, 1.19f, 1, 0.07f, 0.07f);
      Influences in = {{sided(kLeftShoulder, s), shoulder},
                       {sided(kLeftUpperArm, s), (1 - shoulder) * (1 - lower)},
                       {sided(kLeftLowerArm, s), (1 - shoulder) * lower}};
      return in;
    };
    b.loft(
        arm_rings, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 10, 2.2f, [](int) { return kTop; },
        arm_weights);

    // A hand, palm inwards, slightly cupped forward; the wrist inside the cuff.
    const LimbRing hand[] = {
        {0.965f, 0.022f, 0.03f}, {0.93f, 0.024f, 0.036f}, {0.88f, 0.025f, 0.048f},
        {0.83f, 0.022f, 0.047f}, {0.785f, 0.017f, 0.04f},
    };
    std::vector<Ring> hand_rings;
    for (const LimbRing& r : hand)
      hand_rings.push_back({{s * 0.19f, r.y, (0.93f - r.y) * 0.12f}, r.r_side, r.r_front});
    const WeightFn hand_weights = [s](Vec3 p) {
      return blend(sided(kLeftLowerArm, s), sided(kLeftHand, s), smooth(0.975f, 0.92f, p.y));
    };
    b.loft(
        hand_rings, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 8, 2.4f, [](int) { return kSkin; },
        hand_weights);
    // The thumb, ahead of the palm.
    b.ellipsoid(kSkin, {s * 0.175f, 0.885f, 0.035f}, {0.014f, 0.035f, 0.015f}, hand_weights, 6, 4);

    // A leg from inside the pelvis to the ankle, inside the shoe.
    const LimbRing leg[] = {
        {1.0f, 0.05f, 0.05f},    {0.95f, 0.088f, 0.094f}, {0.87f, 0.088f, 0.092f},
        {0.75f, 0.078f, 0.082f}, {0.63f, 0.066f, 0.07f},  {0.54f, 0.058f, 0.062f},
        {0.49f, 0.056f, 0.06f},  {0.44f, 0.055f, 0.06f},  {0.37f, 0.058f, 0.064f},
        {0.26f, 0.05f, 0.054f},  {0.15f, 0.047f, 0.05f},  {0.09f, 0.042f, 0.045f},
    };
    std::vector<Ring> leg_rings;
    for (const LimbRing& r : leg)
      leg_rings.push_back({{s * 0.1f, r.y, 0}, r.r_side, r.r_front});
    const WeightFn leg_weights = [s](Vec3 p) {
      const float thigh = crease(p, 0.93f, 1, 0.08f, 0.08f);
      const float shin = crease(p, 0.49f, -1, 0.09f, 0.09f);
      Influences in = {{kHips, 1 - thigh},
                       {sided(kLeftUpperLeg, s), thigh * (1 - shin)},
                       {sided(kLeftLowerLeg, s), thigh * shin}};
      return in;
    };
    b.loft(
        leg_rings, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 10, 2.2f, [](int) { return kTrousers; },
        leg_weights);

    // A shoe, heel to toe, its sole flat on the ground at rest; the sole tinted.
    struct ShoeRing {
      float z, half_width, height;
    };
    const ShoeRing shoe[] = {
        {-0.07f, 0.034f, 0.075f}, {-0.055f, 0.045f, 0.11f}, {-0.015f, 0.05f, 0.135f},
        {0.035f, 0.052f, 0.11f},  {0.095f, 0.054f, 0.075f}, {0.15f, 0.05f, 0.06f},
        {0.185f, 0.04f, 0.047f},
    };
    std::vector<Ring> shoe_rings;
    for (const ShoeRing& r : shoe)
      shoe_rings.push_back({{s * 0.1f, r.height * 0.5f, r.z}, r.half_width, r.height * 0.5f});
    const uint8_t foot = sided(kLeftFoot, s);
    b.loft(
        shoe_rings, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 10, 3.0f, [](int) { return kShoes; },
        [foot](Vec3) {
          return Influences{{foot, 1}};
        },
        [sole = style.sole](Vec3 p) { return p.y < 0.02f ? sole : Vec3(1); });
  }

  // The head: jaw, cheeks, crown, a little deeper than wide; a nose, eyes and ears so that its
  // facing reads from any side.
  const WeightFn head_weights = [](Vec3) { return Influences{{kHead, 1}}; };
  struct HeadRing {
    float y, half_width, half_depth, z;
  };
  const HeadRing head[] = {
      {1.6f, 0.05f, 0.055f, 0.025f},    {1.625f, 0.068f, 0.08f, 0.02f},
      {1.665f, 0.077f, 0.093f, 0.014f}, {1.71f, 0.083f, 0.1f, 0.006f},
      {1.755f, 0.085f, 0.1f, -0.002f},  {1.8f, 0.072f, 0.088f, -0.008f},
      {1.83f, 0.045f, 0.058f, -0.01f},
  };
  std::vector<Ring> head_rings;
  for (const HeadRing& h : head)
    head_rings.push_back({{0, h.y, h.z}, h.half_width, h.half_depth});
  b.loft(
      head_rings, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 14, 2.2f, [](int) { return kSkin; },
      head_weights);
  b.ellipsoid(kSkin, {0, 1.69f, 0.103f}, {0.014f, 0.024f, 0.02f}, head_weights, 6, 4);
  const TintFn dark = [](Vec3) { return Vec3(0.08f, 0.06f, 0.05f); };
  for (float s : {-1.0f, 1.0f}) {
    b.ellipsoid(kSkin, {s * 0.034f, 1.728f, 0.094f}, {0.012f, 0.008f, 0.008f}, head_weights, 6, 4,
                dark);
    b.ellipsoid(kSkin, {s * 0.084f, 1.71f, -0.008f}, {0.014f, 0.03f, 0.022f}, head_weights, 6, 4);
  }
  if (style.hair) {
    // Hair over the crown and the back of the head down to the nape, the face left bare.
    b.ellipsoid(kExtra, {0, 1.768f, -0.012f}, {0.09f, 0.078f, 0.104f}, head_weights, 14, 8);
  }
  if (style.cap) {
    // A peaked cap: the crown over the top of the head, the visor out in front.
    std::vector<Ring> crown = {{{0, 1.77f, -0.005f}, 0.091f, 0.106f},
                               {{0, 1.805f, -0.005f}, 0.094f, 0.11f},
                               {{0, 1.838f, -0.01f}, 0.08f, 0.096f}};
    b.loft(
        crown, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 14, 2.4f, [](int) { return kExtra; }, head_weights,
        [](Vec3 p) { return p.y < 1.785f ? Vec3(0.35f) : Vec3(1); });
    b.ellipsoid(kExtra, {0, 1.778f, 0.1f}, {0.08f, 0.008f, 0.055f}, head_weights, 10, 4);
  }
  if (style.hood) {
    // The hood, down on the back of the neck and the shoulders.
    b.ellipsoid(
        kTop, {0, 1.515f, -0.07f}, {0.1f, 0.045f, 0.05f},
        [](Vec3) { return blend(kChest, kNeck, 0.35f); }, 12, 6);
  }
}

MeshData make_figure(const FigureStyle& style) {
  FigureBuilder b(style);
  build_body(b, style);
  return b.finish();
}

}  // namespace

MeshData make_runner_figure() {
  FigureStyle s{"runner", {"top", "trousers", "shoes", "skin", "hair"}};
  s.hair = true;
  s.hood = true;
  s.sole = {1.0f, 0.45f, 0.1f};
  return make_figure(s);
}

MeshData make_guard_figure() {
  FigureStyle s{"guard", {"top", "trousers", "shoes", "skin", "cap"}};
  s.build = 1.07f;
  s.cap = true;
  s.badge = true;
  s.sole = {0.4f, 0.4f, 0.4f};
  return make_figure(s);
}

}  // namespace fr

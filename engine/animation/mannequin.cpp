// The mannequin: a humanoid bone hierarchy built in code, so that every character of the game
// shares one skeleton that the clips name, and each bone carries a child object with a plain mesh
// shaped like the limb. The mesh objects are separate from the bones so that their scale does
// not reach the bones below.
#include <algorithm>

#include "engine/animation/animation_system.h"
#include "engine/animation/leg_layout.h"
#include "platform/render.h"

namespace fr {
namespace {

struct BoneLayout {
  const char* name;
  const char* parent;  // null: the mannequin's own object
  Vec3 offset;         // from the parent, for a 1.8 m figure
  const char* mesh;
  Vec3 mesh_center;  // of the part, in the bone's frame
  Vec3 mesh_scale;
};

// Standing in an I-pose facing +Z: limbs hang along -Y from their joints, so a clip swings a leg
// forward with a negative x angle. Every part reaches past the joints at its ends, so
// each joint sits inside both parts it links and no gap opens however far it bends.
constexpr float kL = -1, kR = 1;
std::vector<BoneLayout> make_layouts() {
  std::vector<BoneLayout> s = {
      {"Hips",
       nullptr,
       {0, anim::legs::kHipsHeight, 0},
       "box",
       {0, 0.03f, 0},
       {0.32f, 0.18f, 0.2f}},
      {"Spine", "Hips", {0, 0.1f, 0}, "box", {0, 0.1f, 0}, {0.3f, 0.3f, 0.18f}},
      {"Chest", "Spine", {0, 0.2f, 0}, "box", {0, 0.11f, 0}, {0.36f, 0.3f, 0.21f}},
      {"Neck", "Chest", {0, 0.24f, 0}, "capsule", {0, 0.05f, 0}, {0.09f, 0.1f, 0.09f}},
      {"Head", "Neck", {0, 0.1f, 0}, "sphere", {0, 0.11f, 0.01f}, {0.2f, 0.23f, 0.22f}},
  };
  for (float side : {kL, kR}) {
    bool left = side == kL;
    auto n = [left](const char* l, const char* r) { return left ? l : r; };
    s.push_back({n("LeftShoulder", "RightShoulder"),
                 "Chest",
                 {side * 0.07f, 0.21f, 0},
                 "box",
                 {side * 0.06f, 0, 0},
                 {0.14f, 0.08f, 0.1f}});
    s.push_back({n("LeftUpperArm", "RightUpperArm"),
                 n("LeftShoulder", "RightShoulder"),
                 {side * 0.12f, 0, 0},
                 "capsule",
                 {0, -0.14f, 0},
                 {0.09f, 0.185f, 0.09f}});
    s.push_back({n("LeftLowerArm", "RightLowerArm"),
                 n("LeftUpperArm", "RightUpperArm"),
                 {0, -0.28f, 0},
                 "capsule",
                 {0, -0.13f, 0},
                 {0.08f, 0.17f, 0.08f}});
    s.push_back({n("LeftHand", "RightHand"),
                 n("LeftLowerArm", "RightLowerArm"),
                 {0, -0.26f, 0},
                 "box",
                 {0, -0.065f, 0},
                 {0.06f, 0.16f, 0.09f}});
    s.push_back({n("LeftUpperLeg", "RightUpperLeg"),
                 "Hips",
                 {side * anim::legs::kHipSide, -anim::legs::kHipDrop, 0},
                 "capsule",
                 {0, -0.215f, 0},
                 {0.14f, 0.285f, 0.14f}});
    s.push_back({n("LeftLowerLeg", "RightLowerLeg"),
                 n("LeftUpperLeg", "RightUpperLeg"),
                 {0, -anim::legs::kThigh, 0},
                 "capsule",
                 {0, -0.21f, 0},
                 {0.11f, 0.265f, 0.11f}});
    s.push_back({n("LeftFoot", "RightFoot"),
                 n("LeftLowerLeg", "RightLowerLeg"),
                 {0, -anim::legs::kShin, 0},
                 "box",
                 {0, 0.05f - anim::legs::kSole, (anim::legs::kToe - anim::legs::kHeel) / 2},
                 {0.1f, 0.1f, anim::legs::kToe + anim::legs::kHeel}});
  }
  return s;
}

const std::vector<BoneLayout>& layouts() {
  static const std::vector<BoneLayout> s = make_layouts();
  return s;
}

// Gives a part its mesh renderer through the type registry, so the figure builds (undrawn) in
// worlds without the renderer's types.
void add_mesh(GameObject& part, const char* mesh, Material* material) {
  const TypeInfo* type = types().find("MeshRenderer");
  if (!type || !type->create) return;
  Component& c = part.add_component(*type);
  void* self = type->self(&c);
  if (const FieldInfo* f = type->field("mesh"); f && f->type.kind == FieldKind::string) {
    *static_cast<std::string*>(f->access(self)) = mesh;
  }
  if (const FieldInfo* f = type->field("material");
      material && f && f->type.kind == FieldKind::asset && f->type.asset_kind == "material") {
    f->type.set_asset(f->access(self), material);
  }
}

// The skinned figure's renderer, through the type registry like the parts' (see add_mesh).
void add_skinned(GameObject& holder, const std::string& mesh, std::vector<Material*> slots) {
  const TypeInfo* type = types().find("MeshRenderer");
  if (!type || !type->create) return;
  auto* r = dynamic_cast<MeshRenderer*>(&holder.add_component(*type));
  if (!r) return;
  r->set_mesh(mesh);
  r->set_shared_materials(std::move(slots));
}

}  // namespace

const std::vector<std::string>& Mannequin::bone_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const BoneLayout& s : layouts())
      n.emplace_back(s.name);
    return n;
  }();
  return names;
}

void Mannequin::declare(Fields<Mannequin>& f) {
  f.field("height", &Mannequin::height);
  f.field("material", &Mannequin::material);
  f.field("figure", &Mannequin::figure);
  f.field("clothes", &Mannequin::clothes);
}

void Mannequin::awake() {
  build();
  if (Animator* a = object().get_component<Animator>()) a->rebind();
  for (const Ref<BoneAttachment>& held : waiting_) {
    if (BoneAttachment* b = held.get()) b->attach(*this);
  }
  waiting_.clear();
}

Transform* Mannequin::bone(std::string_view name) const {
  const auto& names = bone_names();
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (names[i] == name) return bones_[i] ? &bones_[i]->transform() : nullptr;
  }
  return nullptr;
}

void Mannequin::add_figure(float scale) {
  GameObject& holder = world().create_object("Figure", &transform());
  holder.set_layer(object().layer());
  holder.transform().set_local_scale(Vec3(scale));
  std::vector<Material*> slots{material};
  slots.insert(slots.end(), clothes.begin(), clothes.end());
  add_skinned(holder, figure, std::move(slots));
}

void Mannequin::build() {
  World& w = world();
  const float scale = height > 0 ? height / 1.8f : 1.0f;
  bones_.clear();
  // A figure copied from a template already has its bones: adopt them.
  if (transform().find("Hips")) {
    for (const BoneLayout& s : layouts()) {
      Transform* t = transform().find_below(s.name);
      bones_.emplace_back(t ? &t->object() : nullptr);
    }
    return;
  }
  w.begin_loading();
  for (const BoneLayout& s : layouts()) {
    Transform* parent = s.parent ? bone(s.parent) : &transform();
    GameObject& joint = w.create_object(s.name, parent);
    joint.set_layer(object().layer());
    joint.transform().set_local_pose(s.offset * scale, kIdentity);
    bones_.emplace_back(&joint);
    if (!figure.empty()) continue;
    GameObject& part = w.create_object(std::string(s.name) + "_Mesh", &joint.transform());
    part.set_layer(object().layer());
    part.transform().set_local_position(s.mesh_center * scale);
    part.transform().set_local_scale(s.mesh_scale * scale);
    add_mesh(part, s.mesh, material);
  }
  if (!figure.empty()) add_figure(scale);
  w.activate_new_objects();
}

}  // namespace fr

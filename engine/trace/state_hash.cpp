/*
 * Folds a world into one 64-bit number by walking each root object and its children depth first,
 * feeding names, local placement, active flags and component fields into a single running hash.
 * Since every byte updates the same state, the order of roots, components, fields and children
 * counts too.
 */
#include "engine/trace/state_hash.h"

#include <string>

#include "engine/scene_io/field_json.h"

namespace fr {
namespace {

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void text(const std::string& s) { bytes(s.data(), s.size()); }
};

void hash_object(Fnv& f, World& world, GameObject& o) {
  f.text(o.name());
  Vec3 p = o.transform().local_position();
  Quat q = o.transform().local_rotation();
  f.bytes(&p, sizeof p);
  f.bytes(&q, sizeof q);
  bool active = o.active_self();
  f.bytes(&active, sizeof active);
  for (const auto& c : o.components()) {
    f.text(c->type().name);
    // Fields enter as the text of their JSON value, so a difference that the JSON does not show
    // leaves the hash unchanged.
    for (const FieldInfo& field : c->type().fields) {
      f.text(write_field_value(field.type, field.access(c->type().self(c.get())), world).dump());
    }
  }
  for (Transform* child : o.transform().children()) hash_object(f, world, child->object());
}

}  // namespace

uint64_t state_hash(World& world) {
  Fnv f;
  for (GameObject* r : world.roots()) hash_object(f, world, *r);
  return f.h;
}

}  // namespace fr

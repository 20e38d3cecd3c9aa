/*
 * Turns a watch string into a function that reads the value as JSON. resolve_watch() splits the
 * string, finds the object and then tries the built-in transform values, the registered providers
 * and the component fields, in that order. The parsing and lookup happen once, and the transform
 * and field readers hold only a handle, which they check on each call.
 */
#include "engine/trace/watch.h"

#include <map>
#include <stdexcept>

#include "engine/scene_io/field_json.h"

namespace fr {
namespace {

using nlohmann::json;

std::map<std::string, WatchProvider, std::less<>>& providers() {
  // Built on first use, so a provider can be registered even during static initialisation of
  // another source file.
  static std::map<std::string, WatchProvider, std::less<>> p;
  return p;
}

json vec(Vec3 v) {
  return json::array({v.x, v.y, v.z});
}

WatchReader transform_reader(GameObject& o, std::string_view what) {
  Ref<GameObject> ref(&o);
  // Wraps a getter so that it runs only while the object exists and gives null afterwards. The
  // name is compared once, when the watch is resolved, not on every read.
  auto with = [ref](auto f) -> WatchReader {
    return [ref, f]() -> json {
      GameObject* g = ref.get();
      return g ? f(*g) : json(nullptr);
    };
  };
  if (what == "position") return with([](GameObject& g) { return vec(g.transform().position()); });
  if (what == "local_position") {
    return with([](GameObject& g) { return vec(g.transform().local_position()); });
  }
  if (what == "euler") return with([](GameObject& g) { return vec(g.transform().euler_angles()); });
  if (what == "local_euler") {
    return with([](GameObject& g) { return vec(g.transform().local_euler_angles()); });
  }
  if (what == "scale") return with([](GameObject& g) { return vec(g.transform().local_scale()); });
  if (what == "forward") return with([](GameObject& g) { return vec(g.transform().forward()); });
  if (what == "active") return with([](GameObject& g) { return json(g.active_in_hierarchy()); });
  throw std::runtime_error("transform has no value \"" + std::string(what) + "\"");
}

}  // namespace

void register_watch_provider(std::string name, WatchProvider provider) {
  // Registering a name again replaces the earlier provider. One called "transform" would never be
  // reached, since resolve_watch() tests that name first.
  providers()[std::move(name)] = std::move(provider);
}

WatchReader resolve_watch(World& world, const std::string& watch) {
  // Splits at the last colon but, below, at the first dot, so object paths may contain colons and
  // the field part may contain dots: "Player:animator.1.current" gives "Player", "animator" and
  // "1.current".
  size_t colon = watch.rfind(':');
  if (colon == std::string::npos) {
    throw std::runtime_error("watch \"" + watch + "\": expected \"object path:component.field\"");
  }
  std::string path = watch.substr(0, colon);
  std::string rest = watch.substr(colon + 1);
  GameObject* o = world.find_path(path);
  if (!o) throw std::runtime_error("watch \"" + watch + "\": no object \"" + path + "\"");
  size_t dot = rest.find('.');
  if (dot == std::string::npos) {
    throw std::runtime_error("watch \"" + watch + "\": expected \"component.field\" after ':'");
  }
  std::string component = rest.substr(0, dot);
  std::string field = rest.substr(dot + 1);
  try {
    if (component == "transform") return transform_reader(*o, field);
    if (auto it = providers().find(component); it != providers().end()) {
      return it->second(*o, field);
    }
  } catch (const std::exception& e) {
    // Adds the full watch text, which transform_reader() and the providers do not receive.
    throw std::runtime_error("watch \"" + watch + "\": " + e.what());
  }
  for (const auto& c : o->components()) {
    if (c->type().name != component) continue;
    Ref<Component> ref(c.get());
    const FieldInfo* f = c->type().field(field);
    // Every component has an enabled flag, declared or not (a collider switched off).
    if (!f && field == "enabled") {
      return [ref]() -> json {
        Component* comp = ref.get();
        return comp ? json(comp->enabled()) : json(nullptr);
      };
    }
    // Only the first component of the named type is considered; if it lacks the field, the search
    // ends in the error below.
    if (!f) break;
    // The reader keeps plain pointers to the world and the field description, so both must outlive
    // it.
    World* w = &world;
    return [ref, f, w]() -> json {
      Component* comp = ref.get();
      if (!comp) return nullptr;
      return write_field_value(f->type, f->access(comp->type().self(comp)), *w);
    };
  }
  throw std::runtime_error("watch \"" + watch + "\": \"" + path + "\" has no " + component + "." +
                           field);
}

}  // namespace fr

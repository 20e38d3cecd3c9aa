/*
 * Builds game objects from JSON scene and template files and reads the project settings. A Loader
 * walks the nodes depth first; build makes each object and expands a template with an inner
 * Loader. References and validation wait in pending and created until finish, when all objects of
 * the load exist. load_scene_json and instantiate_template run a Loader between begin_loading and
 * activate_new_objects, and install_scene_io hooks scene and template loading into the world.
 */
#include "engine/scene_io/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/files/asset_path.h"
#include "engine/input/bindings.h"
#include "engine/scene_io/field_json.h"
#include "engine/scene_io/json_number.h"
#include "engine/scene_io/template_data.h"
#include "platform/files.h"

namespace fr {
namespace {

using nlohmann::json;

// Deeper nesting than this (children and templates together) is refused: no level needs it,
// and the loader and the scene graph recurse along it.
constexpr int kMaxDepth = 100;

// State of one expansion: a scene has one Loader, and each template instance inside gets an inner
// one, whose pending and created lists the outer one takes over. Loaders are made with positional
// braces, so a field added or moved here must be matched in the three places that create one.
struct Loader {
  World& world;
  std::string file;
  std::vector<FieldReadContext::PendingRef> pending;
  std::vector<std::pair<Component*, std::string>> created;  // component, "file: object path"
  std::vector<GameObject*> roots;                            // for clean-up on failure
  std::vector<std::string> templates;  // the chain of template files being expanded
  int depth = 0;                       // nesting of the object being built
  std::string scene;                   // the file being loaded, when this loader expands a template
  std::string instance_name;           // a template's root takes the instance's name, when it has one

  // Errors name the loaded file and the object's path in the scene; in a template instance, the
  // template file as well: "city.json: Bounds/Edge_North (template templates/edge.json)".
  const std::string& shown_file() const { return scene.empty() ? file : scene; }
  std::string shown_path(const std::string& path) const {
    return scene.empty() ? path : path + " (template " + file + ")";
  }

  [[noreturn]] void fail(const std::string& where, const std::string& problem) const {
    throw LoadError(shown_file() + ": " + shown_path(where) + ": " + problem);
  }

  FieldReadContext context(const std::string& object_path, Transform* base) {
    FieldReadContext c;
    c.world = &world;
    c.file = shown_file();
    c.object_path = shown_path(object_path);
    c.base = base;
    c.pending = &pending;
    return c;
  }

  static std::string child_path(const std::string& parent_path, const std::string& name) {
    return parent_path.empty() ? name : parent_path + "/" + name;
  }

  Vec3 vec3(const json& v, const std::string& where, const char* key) {
    Vec3 out;
    FieldReadContext ctx = context(where, nullptr);
    read_field_value(field_type_of<Vec3>(), &out, v, ctx, key);
    return out;
  }

  // "enabled" goes through set_enabled and is not looked up as a declared field, so it is caught
  // first. Other names must be declared and marked serialized; the value is then written straight
  // to the field's address inside the component.
  void set_field(Component& c, const std::string& name, const json& value,
                 const std::string& object_path, Transform* base) {
    const TypeInfo& t = c.type();
    std::string label = t.name + "." + name;
    if (name == "enabled") {
      if (!value.is_boolean()) fail(object_path, label + ": expected a boolean, got " + json_type_name(value));
      c.set_enabled(value.get<bool>());
      return;
    }
    const FieldInfo* f = t.field(name);
    if (!f || !f->serialized) fail(object_path, label + ": unknown field");
    FieldReadContext ctx = context(object_path, base);
    read_field_value(f->type, f->access(t.self(&c)), value, ctx, label);
  }

  void add_components(GameObject& o, const json& list, const std::string& path, Transform* base) {
    if (!list.is_array()) fail(path, "components: expected a list, got " + json_type_name(list));
    for (size_t i = 0; i < list.size(); ++i) {
      const json& node = list[i];
      std::string where = "components[" + std::to_string(i) + "]";
      if (!node.is_object()) fail(path, where + ": expected an object, got " + json_type_name(node));
      auto type_it = node.find("type");
      if (type_it == node.end() || !type_it->is_string()) fail(path, where + ": needs a \"type\"");
      const TypeInfo* type = types().find(type_it->get<std::string>());
      if (!type) fail(path, where + ": unknown component type \"" + type_it->get<std::string>() + "\"");
      if (!type->create) fail(path, where + ": component type " + type->name + " cannot be placed");
      Component& c = o.add_component(*type);
      // The place is written down now, while this loader knows its file and path: finish may run
      // in an outer loader, where both differ.
      created.emplace_back(&c, shown_file() + ": " + shown_path(path));
      // The json type walks its keys in sorted order, not the file's order, so a field must not
      // rely on another being set before it.
      for (const auto& [key, value] : node.items()) {
        if (key == "type") continue;
        set_field(c, key, value, path, base);
      }
    }
  }

  // Absent keys leave the transform as it is, so a template instance can change its position and
  // keep the template's rotation and scale.
  void apply_transform(GameObject& o, const json& node, const std::string& path) {
    if (auto it = node.find("position"); it != node.end()) {
      o.transform().set_local_position(vec3(*it, path, "position"));
    }
    if (auto it = node.find("rotation"); it != node.end()) {
      o.transform().set_local_rotation(euler(vec3(*it, path, "rotation")));
    }
    if (auto it = node.find("scale"); it != node.end()) {
      o.transform().set_local_scale(vec3(*it, path, "scale"));
    }
  }

  void apply_header(GameObject& o, const json& node, const std::string& path) {
    if (auto it = node.find("tag"); it != node.end()) {
      if (!it->is_string()) fail(path, "tag: expected a string, got " + json_type_name(*it));
      o.set_tag(it->get<std::string>());
    }
    if (auto it = node.find("layer"); it != node.end()) {
      if (it->is_number_integer()) {
        // Checked before get<int>, which would narrow a number too large for an int without
        // complaint.
        if (std::string problem = integer_problem(*it, 0, 31); !problem.empty()) {
          fail(path, "layer: " + problem);
        }
        o.set_layer(it->get<int>());
      } else if (it->is_string()) {
        int l = world.layer(it->get<std::string>());
        if (l < 0) fail(path, "layer: unknown layer \"" + it->get<std::string>() + "\"");
        o.set_layer(l);
      } else {
        fail(path, "layer: expected a layer name or number, got " + json_type_name(*it));
      }
    }
    if (auto it = node.find("active"); it != node.end()) {
      if (!it->is_boolean()) fail(path, "active: expected a boolean, got " + json_type_name(*it));
      o.set_active(it->get<bool>());
    }
    apply_transform(o, node, path);
  }

  // "Body/Arm:Light.color" splits at the first colon into the path Body/Arm and the rest, which
  // splits at its first dot into type Light and field color. The path starts at the instance's
  // root. When the object holds several components of the type, the first one gets the value.
  void apply_overrides(GameObject& root, const json& overrides, const std::string& path) {
    if (!overrides.is_object()) fail(path, "overrides: expected an object, got " + json_type_name(overrides));
    for (const auto& [key, value] : overrides.items()) {
      std::string_view k = key;
      std::string_view sub;
      if (size_t colon = k.find(':'); colon != std::string_view::npos) {
        sub = k.substr(0, colon);
        k = k.substr(colon + 1);
      }
      Transform* t = root.transform().find(sub);
      if (!t) fail(path, "overrides: \"" + key + "\": no object \"" + std::string(sub) + "\" in the template");
      size_t dot = k.find('.');
      if (dot == std::string_view::npos) fail(path, "overrides: \"" + key + "\": expected \"[path:]Type.field\"");
      std::string type_name(k.substr(0, dot));
      std::string field(k.substr(dot + 1));
      std::string target_path = child_path(path, std::string(sub));
      // child_path would leave a trailing slash here: "Car" and "" give "Car/".
      if (sub.empty()) target_path = path;
      GameObject& target = t->object();
      Component* c = nullptr;
      for (const auto& comp : target.components()) {
        if (comp->type().name == type_name) {
          c = comp.get();
          break;
        }
      }
      if (!c) fail(target_path, "overrides: no component " + type_name);
      // Overrides are written in the scene: their references are scene paths.
      set_field(*c, field, value, target_path, nullptr);
    }
  }

  // Makes the object of one node and everything below it; a null parent puts it at the top of the
  // scene. parent_path only serves names in errors. The object or its template comes first, then
  // header, components, children and overrides, so what an instance's node says lands on top of
  // what the template set.
  GameObject& build(const json& node, Transform* parent, const std::string& parent_path,
                    Transform* base) {
    if (!node.is_object()) fail(parent_path.empty() ? "(root)" : parent_path, "expected an object, got " + json_type_name(node));
    static const char* kKeys[] = {"$schema", "name", "tag", "layer", "active", "position", "rotation",
                                  "scale", "components", "children", "template", "overrides"};
    std::string name = "GameObject";
    if (auto it = node.find("name"); it != node.end()) {
      if (!it->is_string()) fail(parent_path, "name: expected a string, got " + json_type_name(*it));
      name = it->get<std::string>();
    }
    // The exchange empties instance_name, so the template's root takes the name and its children
    // keep their own.
    if (!instance_name.empty()) name = std::exchange(instance_name, {});
    std::string path = child_path(parent_path, name);
    // Scene roots have depth 0, so objects at depths 0 to 99 are built and one at 100 is refused.
    if (depth >= kMaxDepth) {
      fail(path, "objects nest deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    for (const auto& [key, value] : node.items()) {
      bool known = false;
      for (const char* k : kKeys) known = known || key == k;
      if (!known) fail(path, "unknown key \"" + key + "\"");
    }

    GameObject* o = nullptr;
    if (auto it = node.find("template"); it != node.end()) {
      if (!it->is_string()) fail(path, "template: expected a path, got " + json_type_name(*it));
      const Template* t = nullptr;
      try {
        // Loading a template only parses its file. The objects are built below, which is why a
        // loop of templates has to be caught here.
        t = static_cast<const Template*>(world.asset("template", it->get<std::string>()));
      } catch (const std::exception& e) {
        fail(path, std::string("template: ") + e.what());
      }
      // A copy, so that the same template may stand many times side by side, just not inside
      // itself. When a.json holds b.json and b.json holds a.json, the error shows a.json -> b.json
      // -> a.json.
      std::vector<std::string> chain = templates;
      const bool cycle = std::find(chain.begin(), chain.end(), t->path()) != chain.end();
      chain.push_back(t->path());
      if (cycle) {
        std::string names;
        for (const std::string& c : chain) names += (names.empty() ? "" : " -> ") + c;
        fail(path, "template: templates include each other: " + names);
      }
      // Starts at the current depth and not at 0, so nesting adds up across files. shown_file()
      // hands on the outermost file, so errors keep naming it however deep the templates go.
      Loader inner{world, t->path(), {}, {}, {}, std::move(chain), depth, shown_file(), {}};
      // The instance's name, when it has one, is its root's from the start, so that everything
      // built from the template (and every error in it) has the instance's path.
      if (node.contains("name")) inner.instance_name = name;
      o = &inner.build(t->data().root, parent, parent_path, nullptr);
      // The template's own references are relative to its root.
      inner.rebase(*o);
      // Passed outward because only the outermost loader runs finish, after the last object is
      // built.
      pending.insert(pending.end(), inner.pending.begin(), inner.pending.end());
      created.insert(created.end(), inner.created.begin(), inner.created.end());
      // An unnamed instance is called what the template's root is called, not "GameObject", so the
      // path is made again.
      path = child_path(parent_path, o->name());
    } else {
      o = &world.create_object(name, parent);
    }
    // Noted before the rest of the node is read, so that discard can reach this object when a
    // later step throws.
    if (!parent) roots.push_back(o);
    Transform* own_base = base ? base : nullptr;
    apply_header(*o, node, path);
    if (auto it = node.find("components"); it != node.end()) add_components(*o, *it, path, own_base);
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) fail(path, "children: expected a list, got " + json_type_name(*it));
      ++depth;
      for (const json& child : *it) build(child, &o->transform(), path, own_base);
      --depth;
    }
    // Last, so that an override can also reach components and children added by this same node.
    if (auto it = node.find("overrides"); it != node.end()) apply_overrides(*o, *it, path);
    return *o;
  }

  // Template files resolve paths from their own root object.
  void rebase(GameObject& root) {
    // Entries that already have a base come from a template nested inside and keep it. References
    // from overrides still have none here, so they count from the root of the template that wrote
    // the override.
    for (auto& r : pending) {
      if (!r.base) r.base = &root.transform();
    }
  }

  // References are resolved before the first component is validated, so validate sees them filled
  // in. Call it once, on the outermost loader, after the last build.
  void finish() {
    resolve_references(world, pending);
    for (const auto& [c, where] : created) {
      std::string problem = c->validate();
      if (!problem.empty()) throw LoadError(where + ": " + c->type().name + ": " + problem);
    }
  }

  void discard() {
    for (GameObject* r : roots) {
      if (!r->destroyed()) world.destroy(*r);
    }
  }
};

// A scene is named, not pointed at: one plain name inside the scenes folder.
std::string scene_name_problem(const std::string& name) {
  // An empty result means the name is fine. "levels/city" is refused for its slash even when
  // asset_path_problem accepts it.
  std::string problem = asset_path_problem(name);
  if (problem.empty() && name.find('/') == std::string::npos) return {};
  return "not a scene name" + (problem.empty() ? std::string() : " (" + problem + ")");
}

std::string scene_file_path(const World& world, const std::string& name) {
  return world.asset_root + "/scenes/" + name + ".json";
}

std::shared_ptr<void> load_template(World&, const std::string& path, const std::string& root) {
  auto data = std::make_shared<TemplateData>();
  data->path = path;
  data->root = read_json_file(root + "/" + path);
  return std::make_shared<Template>(data);
}

}  // namespace

json read_json_file(const std::string& path) {
  std::string why;
  std::optional<std::string> text = read_text_file(path, kMaxDataFileBytes, &why);
  if (!text) throw LoadError(path + ": cannot read the file: " + why);
  try {
    return json::parse(*text);
  } catch (const json::exception& e) {  // syntax, and numbers beyond a double
    throw LoadError(path + ": not valid JSON: " + e.what());
  }
}

void load_scene_json(World& world, const json& scene, const std::string& file) {
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
    throw LoadError(file + ": expected {\"objects\": [...]}");
  }
  for (const auto& [key, value] : scene.items()) {
    if (key != "objects" && key != "name" && key != "$schema") throw LoadError(file + ": unknown key \"" + key + "\"");
  }
  Loader loader{world, file, {}, {}, {}, {}, 0, {}, {}};
  // From here each way out must call activate_new_objects, so the outer shape of the scene is
  // checked above, before loading begins. On failure the recorded roots are discarded first, while
  // the world is still loading.
  world.begin_loading();
  try {
    for (const json& node : scene["objects"]) loader.build(node, nullptr, "", nullptr);
    loader.finish();
  } catch (...) {
    loader.discard();
    world.activate_new_objects();
    throw;
  }
  world.activate_new_objects();
}

void load_scene_file(World& world, const std::string& path) {
  load_scene_json(world, read_json_file(path), path);
}

GameObject& instantiate_template(World& world, const Template& t, Transform* parent,
                                 const Vec3* position, const Quat* rotation) {
  // The chain starts with this template's own path, so a copy of itself further in is caught at
  // the first repeat.
  Loader loader{world, t.path(), {}, {}, {}, {t.path()}, 0, {}, {}};
  world.begin_loading();
  GameObject* root = nullptr;
  try {
    root = &loader.build(t.data().root, parent, parent ? parent->object().path() : "", nullptr);
    loader.rebase(*root);
    // Set after the build, to replace the template's own placement, and before finish, so that
    // validate sees the object where it will stand. A null pointer keeps what the template gives.
    if (position) root->transform().set_position(*position);
    if (rotation) root->transform().set_rotation(*rotation);
    loader.finish();
  } catch (...) {
    if (root && !root->destroyed()) world.destroy(*root);
    world.activate_new_objects();
    throw;
  }
  world.activate_new_objects();
  return *root;
}

void load_project(World& world, const std::string& path) {
  json p = read_json_file(path);
  if (!p.is_object()) throw LoadError(path + ": expected an object");
  for (const auto& [key, value] : p.items()) {
    if (key == "layers") {
      if (!value.is_object()) throw LoadError(path + ": layers: expected an object");
      // The project's list replaces the earlier one: an index the file leaves out ends with an
      // empty name.
      for (auto& n : world.layers().names) n.clear();
      for (const auto& [index, name] : value.items()) {
        // Stays -1 when stoi throws, so a key such as "abc" fails the same range check as "32".
        int i = -1;
        try {
          i = std::stoi(index);
        } catch (const std::exception&) {
        }
        if (i < 0 || i > 31 || !name.is_string()) {
          throw LoadError(path + ": layers: \"" + index + "\" must be 0..31 with a name");
        }
        world.layers().names[i] = name.get<std::string>();
      }
    } else if (key == "ignore_raycast_layer") {
      int l = value.is_string() ? world.layer(value.get<std::string>()) : -1;
      if (l < 0) throw LoadError(path + ": ignore_raycast_layer: unknown layer");
      world.layers().ignore_raycast = l;
    } else if (key == "tags") {
      if (!value.is_array()) throw LoadError(path + ": tags: expected a list");
      world.tags().clear();
      for (const json& t : value) world.tags().push_back(t.get<std::string>());
    } else if (key == "input") {
      try {
        load_input_bindings(value, world.input(), path);
      } catch (const LoadError&) {
        throw;
      } catch (const std::exception& e) {
        throw LoadError(e.what());
      }
    } else {
      throw LoadError(path + ": unknown key \"" + key + "\"");
    }
  }
}

void install_scene_io(World& world) {
  world.register_asset_loader("template", [](World& w, const std::string& path) {
    return load_template(w, path, w.asset_root);
  });
  world.scene_loader = [](World& w, const std::string& name) {
    // The name is checked before it becomes part of a path. scene_exists makes the same check but
    // answers false where this throws.
    if (std::string problem = scene_name_problem(name); !problem.empty()) {
      throw LoadError("scene \"" + name + "\": " + problem);
    }
    load_scene_file(w, scene_file_path(w, name));
  };
  world.scene_exists = [](const World& w, const std::string& name) {
    std::error_code ec;
    return scene_name_problem(name).empty() &&
           std::filesystem::is_regular_file(scene_file_path(w, name), ec);
  };
}

}  // namespace fr

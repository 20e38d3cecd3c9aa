// The "material" and "texture" asset loaders. A material file:
//   { "shader": "standard", "color": "#c0c0c0", "floats": { "_Transparency": 0 },
//     "colors": { "_EmissionColor": [0, 0, 0] }, "mainTexture": "textures/wall.png",
//     "mainTextureOffset": [0, 0], "mainTextureScale": [1, 1], "blend": "opaque" }
// Every key is optional except "shader"; unknown keys and properties the shader lacks are errors.
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/render/install.h"
#include "engine/render/shader_catalog.h"
#include "engine/scene_io/json_number.h"
#include "platform/files.h"

namespace fr {
namespace {

using nlohmann::json;

// Each failure in both loaders leaves through here as a runtime_error starting with the asset's
// path. It does not return, so the code after a check can rely on what was checked.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw std::runtime_error(path + ": " + what);
}

// Takes either hex text, whose bytes are divided by 255, or an array of three or four numbers.
// Array parts are stored as given, without clamping, so a part above 1 survives. The key is used
// only in messages.
Color parse_color(const json& v, const std::string& path, const std::string& key) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    // Seven characters are '#' and three pairs, nine add an alpha pair. All digits are checked
    // before any conversion, because std::stoi stops quietly at the first bad character: "1g"
    // would read as 1.
    bool ok = !s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9);
    for (size_t i = 1; ok && i < s.size(); ++i)
      ok = std::isxdigit(static_cast<unsigned char>(s[i]));
    if (!ok) fail(path, key + ": expected \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
    // The argument is the position of a pair in the text. In "#ff8000", byte(1) reads "ff" and
    // gives 1, byte(3) reads "80" and gives 128 / 255, about 0.502, and byte(5) gives 0.
    auto byte = [&](size_t at) {
      return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
    };
    return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
    fail(path, key + ": expected a colour [r, g, b(, a)] or \"#rrggbb\"");
  }
  // Alpha starts at 1, so an array of three parts gives an opaque colour.
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!float_problem(v[i]).empty()) fail(path, key + ": colour parts must be numbers");
    c[i] = v[i].get<float>();
  }
  return {c[0], c[1], c[2], c[3]};
}

Vec2 parse_vec2(const json& v, const std::string& path, const std::string& key) {
  if (!v.is_array() || v.size() != 2 || !float_problem(v[0]).empty() ||
      !float_problem(v[1]).empty()) {
    fail(path, key + ": expected [x, y]");
  }
  return {v[0].get<float>(), v[1].get<float>()};
}

// Settles the shader first, because the material is built from it and the property checks below
// ask that material what it has. Any failure throws, so a half-filled material is not returned.
std::shared_ptr<Material> load_material(World& world, const std::string& path) {
  std::string why;
  const std::optional<std::string> text =
      read_text_file(world.asset_root + "/" + path, kMaxDataFileBytes, &why);
  if (!text) fail(path, "cannot read the file: " + why);
  json doc;
  try {
    doc = json::parse(*text);
  } catch (const json::exception& e) {  // syntax, and numbers beyond a double
    fail(path, std::string("not valid JSON: ") + e.what());
  }
  if (!doc.is_object()) fail(path, "expected a JSON object");
  if (!doc.contains("shader") || !doc["shader"].is_string())
    fail(path, "\"shader\" must name a shader");
  const std::string shader = doc["shader"].get<std::string>();
  if (!find_shader(shader)) {
    std::string known;
    // Joins the names with commas and puts no comma before the first, so the message can list
    // every accepted shader.
    for (const std::string& n : shader_names())
      known += (known.empty() ? "" : ", ") + n;
    fail(path, "unknown shader \"" + shader + "\" (one of: " + known + ")");
  }
  auto m = std::make_shared<Material>(shader);
  const auto slash = path.find_last_of('/');
  // The material is named after its file, without folders or the last extension:
  // "materials/brick.red.json" becomes "brick.red". A path without a slash is used from its start.
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  m->set_name(name);

  for (const auto& [key, value] : doc.items()) {
    // Already handled above; without this skip the key would end in the unknown-key error.
    if (key == "shader") continue;
    if (key == "color") {
      m->set_color(parse_color(value, path, key));
    } else if (key == "floats") {
      if (!value.is_object()) fail(path, "\"floats\" must be an object of numbers");
      for (const auto& [prop, v] : value.items()) {
        // Asked before the value is looked at, so a misspelt property is reported as such even
        // when its value is bad too.
        if (!m->has_float(prop))
          fail(path, "shader \"" + shader + "\" has no float \"" + prop + "\"");
        if (std::string problem = float_problem(v); !problem.empty()) {
          fail(path, "floats." + prop + ": " + problem);
        }
        m->set_float(prop, v.get<float>());
      }
    } else if (key == "colors") {
      if (!value.is_object()) fail(path, "\"colors\" must be an object of colours");
      for (const auto& [prop, v] : value.items()) {
        if (!m->has_color(prop))
          fail(path, "shader \"" + shader + "\" has no colour \"" + prop + "\"");
        m->set_color(prop, parse_color(v, path, "colors." + prop));
      }
    } else if (key == "mainTexture") {
      // An explicit null counts as leaving the key out: the material keeps the texture setting it
      // was built with.
      if (value.is_null()) continue;
      if (!value.is_string()) fail(path, "\"mainTexture\" must be a texture path or null");
      try {
        // The cast holds because the loader registered below under "texture" produces Texture
        // objects; the kind string and the type must change together.
        m->set_main_texture(
            static_cast<Texture*>(world.asset("texture", value.get<std::string>())));
      } catch (const std::exception& e) {
        // Puts the material's path in front of the texture's own error, so the message shows which
        // material asked for it.
        fail(path, std::string("mainTexture: ") + e.what());
      }
    } else if (key == "mainTextureOffset") {
      m->set_main_texture_offset(parse_vec2(value, path, key));
    } else if (key == "mainTextureScale") {
      m->set_main_texture_scale(parse_vec2(value, path, key));
    } else if (key == "blend") {
      // The position of a name is cast straight to BlendMode, so the names must be in the order of
      // the enum's values. A value that is not a string skips the loop and ends in the same error
      // as an unknown name.
      const auto& names = enum_names(BlendMode{});
      bool found = false;
      for (size_t i = 0; i < names.size() && value.is_string(); ++i) {
        if (names[i] == value.get<std::string>()) {
          m->set_blend(static_cast<BlendMode>(i));
          found = true;
        }
      }
      if (!found) fail(path, "\"blend\" must be \"opaque\", \"alpha\" or \"additive\"");
    } else {
      fail(path, "unknown key \"" + key + "\"");
    }
  }
  return m;
}

// Passes the decoder's own message on when the picture is refused; the size limit on the file
// applies before any decoding.
std::shared_ptr<Texture> load_texture(World& world, const std::string& path) {
  std::string why;
  const std::optional<std::vector<uint8_t>> bytes =
      read_file(world.asset_root + "/" + path, kMaxPictureFileBytes, &why);
  if (!bytes) fail(path, "cannot read the file: " + why);
  auto t = std::make_shared<Texture>();
  std::string error;
  if (!t->load_image(*bytes, &error)) fail(path, error);
  return t;
}

}  // namespace

// Both loaders hand out shared_ptr<void>. The cast shares ownership with the typed pointer, so the
// right destructor still runs, but whoever takes the asset must cast back to the type that belongs
// to its kind.
void install_render_assets(World& world) {
  world.register_asset_loader("material", [](World& w, const std::string& path) {
    return std::static_pointer_cast<void>(load_material(w, path));
  });
  world.register_asset_loader("texture", [](World& w, const std::string& path) {
    return std::static_pointer_cast<void>(load_texture(w, path));
  });
}

}  // namespace fr

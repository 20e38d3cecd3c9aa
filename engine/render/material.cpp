/*
 * Keeps the table of built-in shaders and the materials that hold values for one of them. Setting
 * a shader copies its property lists into the material, and later reads and writes go by name
 * through those lists, so writing a property the shader lacks does nothing. Setting the shader
 * also caches the index of the float that fades the material, which transparent() and invisible()
 * rely on.
 */
#include <atomic>

#include "engine/render/shader_catalog.h"
#include "platform/render.h"

namespace fr {
namespace {

// Each constructed or copy-constructed material takes the next number, so a copy can be told from
// its source; atomic, so two threads cannot draw the same one.
std::atomic<uint64_t> next_material_id{1};

const std::vector<ShaderInfo>& catalog() {
  static const std::vector<ShaderInfo> shaders = {
      {"standard",
       ShaderKind::standard,
       // _TileSize: metres one repeat of the main texture covers on every face (0: the mesh's
       // own coordinates); _Facade: the texture's windows stay on the walls; _EdgeMark: the
       // width in metres of a painted band along the top edges of a climbable box (0: none);
       // _Bump: metres of relief the texture's brightness gives the surface's lighting (0: flat).
       {{"_Transparency", 0},
        {"_Glossiness", 0.25f},
        {"_TileSize", 0},
        {"_Facade", 0},
        {"_EdgeMark", 0},
        {"_Bump", 0}},
       {{"_Color", {1, 1, 1, 1}}, {"_EmissionColor", {0, 0, 0, 1}}},
       BlendMode::opaque},
      {"graffiti",
       ShaderKind::graffiti,
       {{"_SliceAmount", 0.001f}},
       {{"_Color", {1, 1, 1, 1}}},
       BlendMode::alpha},
      {"unlit", ShaderKind::unlit, {}, {{"_Color", {1, 1, 1, 1}}}, BlendMode::opaque},
      {"smoke", ShaderKind::smoke, {}, {{"_Color", {1, 1, 1, 1}}}, BlendMode::alpha},
  };
  return shaders;
}

}  // namespace

// Null for an unknown name; otherwise the pointer stays valid, since the catalog is static and
// const.
const ShaderInfo* find_shader(std::string_view name) {
  for (const ShaderInfo& s : catalog()) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

const std::vector<std::string>& shader_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const ShaderInfo& s : catalog())
      n.push_back(s.name);
    return n;
  }();
  return names;
}

// An unknown name falls back to standard. The blend mode is taken from the catalog here;
// set_shader() itself does not touch it.
Material::Material(std::string shader) : id_(next_material_id++) {
  if (!set_shader(shader)) set_shader("standard");
  blend_ = find_shader(shader_)->blend;
}

// The values are carried over but the copy gets an id of its own. A kept texture is shared with
// the source, not duplicated.
Material::Material(const Material& other)
    : name_(other.name_),
      shader_(other.shader_),
      floats_(other.floats_),
      colors_(other.colors_),
      main_texture_(other.main_texture_),
      kept_texture_(other.kept_texture_),
      main_texture_offset_(other.main_texture_offset_),
      main_texture_scale_(other.main_texture_scale_),
      blend_(other.blend_),
      id_(next_material_id++),
      fade_float_(other.fade_float_),
      fade_gone_(other.fade_gone_),
      fades_by_transparency_(other.fades_by_transparency_) {}

// Values whose names exist in both the old and the new shader survive and the rest start from the
// catalog's defaults: going from standard to graffiti keeps _Color and drops _Glossiness. An
// unknown name returns false and changes nothing.
bool Material::set_shader(const std::string& shader) {
  const ShaderInfo* info = find_shader(shader);
  if (!info) return false;
  // Built aside, because get_float() must still read the old list while values are carried over.
  std::vector<FloatProperty> floats = info->floats;
  for (FloatProperty& f : floats) {
    if (has_float(f.name)) f.value = get_float(f.name);
  }
  std::vector<ColorProperty> colors = info->colors;
  for (ColorProperty& c : colors) {
    if (has_color(c.name)) c.value = get_color(c.name);
  }
  shader_ = info->name;
  floats_ = std::move(floats);
  colors_ = std::move(colors);
  const std::string_view fade = shader_ == "standard"   ? "_Transparency"
                                : shader_ == "graffiti" ? "_SliceAmount"
                                                        : "";
  fade_float_ = -1;
  for (size_t i = 0; i < floats_.size(); ++i) {
    if (!fade.empty() && floats_[i].name == fade) fade_float_ = static_cast<int>(i);
  }
  // The fade value from which invisible() reports the material gone: 100 for _Transparency, 10 for
  // _SliceAmount.
  fade_gone_ = shader_ == "standard" ? 100.0f : 10.0f;
  fades_by_transparency_ = shader_ == "standard";
  return true;
}

bool Material::has_float(std::string_view name) const {
  for (const FloatProperty& f : floats_) {
    if (f.name == name) return true;
  }
  return false;
}

float Material::get_float(std::string_view name) const {
  for (const FloatProperty& f : floats_) {
    if (f.name == name) return f.value;
  }
  return 0;
}

void Material::set_float(std::string_view name, float value) {
  for (FloatProperty& f : floats_) {
    if (f.name == name) f.value = value;
  }
}

bool Material::has_color(std::string_view name) const {
  for (const ColorProperty& c : colors_) {
    if (c.name == name) return true;
  }
  return false;
}

Color Material::get_color(std::string_view name) const {
  for (const ColorProperty& c : colors_) {
    if (c.name == name) return c.value;
  }
  return {0, 0, 0, 0};
}

void Material::set_color(std::string_view name, Color value) {
  for (ColorProperty& c : colors_) {
    if (c.name == name) c.value = value;
  }
}

// A raw pointer is not owned. If it is the texture already kept, the ownership stays; otherwise
// the kept one is let go and the caller must keep the new one alive.
void Material::set_main_texture(Texture* texture) {
  main_texture_ = texture;
  if (kept_texture_.get() != texture) kept_texture_.reset();
}

void Material::set_main_texture(std::shared_ptr<Texture> texture) {
  main_texture_ = texture.get();
  kept_texture_ = std::move(texture);
}

// A standard material counts as transparent as soon as _Transparency exceeds 0, even when its
// blend mode is opaque.
bool Material::transparent() const {
  if (blend_ != BlendMode::opaque) return true;
  return fades_by_transparency_ && fade_float_ >= 0 &&
         floats_[static_cast<size_t>(fade_float_)].value > 0;
}

bool Material::invisible() const {
  if (fade_float_ >= 0 && floats_[static_cast<size_t>(fade_float_)].value >= fade_gone_) {
    return true;
  }
  // Alpha 0 hides a blended material only; an opaque one is still drawn.
  return blend_ != BlendMode::opaque && color().a <= 0;
}

}  // namespace fr

/*
 * Checks materials from three sides: as plain values, as JSON files loaded through a world's asset
 * lookup, and as slots on mesh renderers. The plain tests build a Material directly and need no
 * world. The file tests write JSON into a temporary directory, point the world's asset root at it
 * and load by relative path. The renderer tests let two renderers start from one shared material,
 * then tell shared from own copies by comparing pointers, so identity matters there as much as
 * values.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/render.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/engine/temp_dir.h"

namespace fr {
namespace {

// Setting a float the shader lacks is harmless: the value is dropped and reads back as 0. For
// example, 7 written to "_SliceAmount" on "standard" gives 0, while on "graffiti" it gives 7.
TEST(Material, PropertiesAreTheShadersOwn) {
  struct Case {
    const char* shader;
    const char* property;
    bool has;
  };
  const Case cases[] = {
      {"standard", "_Transparency", true}, {"standard", "_SliceAmount", false},
      {"graffiti", "_SliceAmount", true},  {"graffiti", "_Transparency", false},
      {"unlit", "_Transparency", false},   {"smoke", "_Glossiness", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shader) + " " + c.property);
    Material m(c.shader);
    EXPECT_EQ(m.shader(), c.shader);
    EXPECT_EQ(m.has_float(c.property), c.has);
    m.set_float(c.property, 7);
    EXPECT_EQ(m.get_float(c.property), c.has ? 7.0f : 0.0f);
  }
}

TEST(Material, SwitchingShaderKeepsTheValuesBothShadersHave) {
  Material m("standard");
  m.set_color({0.2f, 0.4f, 0.6f, 1});
  m.set_float("_Transparency", 40);
  ASSERT_TRUE(m.set_shader("graffiti"));
  EXPECT_EQ(m.color(), (Color{0.2f, 0.4f, 0.6f, 1}));
  EXPECT_FALSE(m.has_float("_Transparency"));
  // A failed switch returns false and must leave the material on the shader it had.
  EXPECT_FALSE(m.set_shader("no such shader"));
  EXPECT_EQ(m.shader(), "graffiti");
}

TEST(Material, TransparencyAndDissolveDecideHowItIsDrawn) {
  struct Case {
    const char* shader;
    const char* property;
    float value;
    bool transparent, invisible;
  };
  // The two properties run on different scales: "_Transparency" hides the surface at 100,
  // "_SliceAmount" at 10. A "graffiti" material still counts as transparent at 0.001, where almost
  // nothing is dissolved, whereas "standard" at 0 is opaque.
  const Case cases[] = {
      {"standard", "_Transparency", 0, false, false},
      {"standard", "_Transparency", 50, true, false},
      {"standard", "_Transparency", 100, true, true},
      {"graffiti", "_SliceAmount", 10, true, true},
      {"graffiti", "_SliceAmount", 0.001f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " " + std::to_string(c.value));
    Material m(c.shader);
    m.set_float(c.property, c.value);
    EXPECT_EQ(m.transparent(), c.transparent);
    EXPECT_EQ(m.invisible(), c.invisible);
  }
}

// The copy gets a new id and its own values, but points at the same texture object instead of
// duplicating it. Setting 100 on the copy therefore leaves the source at 0.
TEST(Material, ACopyIsADifferentMaterialWithTheSameValues) {
  Material a("standard");
  a.set_main_texture(Texture::create(2, 2));
  a.set_main_texture_offset({0.5f, 0.25f});
  Material b(a);
  EXPECT_NE(a.id(), b.id());
  EXPECT_EQ(b.main_texture(), a.main_texture());
  EXPECT_EQ(b.main_texture_offset(), (Vec2{0.5f, 0.25f}));
  b.set_float("_Transparency", 100);
  EXPECT_EQ(a.get_float("_Transparency"), 0);
}

TEST(Material, KeepsATextureMadeInCodeAliveWhileItIsSet) {
  Material m;
  // A weak pointer observes the texture without keeping it alive. Once the inner scope drops its
  // pointer, the material's reference has to be what stops it from expiring, and clearing the
  // texture must release it.
  std::weak_ptr<Texture> watch;
  {
    auto t = Texture::create(8, 8);
    watch = t;
    m.set_main_texture(t);
  }
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(m.main_texture(), watch.lock().get());
  m.set_main_texture(nullptr);
  EXPECT_TRUE(watch.expired());
}

class MaterialFiles : public ::testing::Test {
 protected:
  // Creates the directory first, because an ofstream does not make missing parents. The temporary
  // stream closes at the end of the statement, so the text is on disk before a load follows.
  void write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(dir.path() + "/materials");
    std::ofstream(dir.path() + "/materials/" + name) << text;
  }
  // The cast is unchecked; it relies on the "material" kind passed to the lookup. Errors while
  // loading come out as exceptions, which the bad-file test catches.
  Material* load(const std::string& name) {
    w->asset_root = dir.path();
    return static_cast<Material*>(w->asset("material", "materials/" + name));
  }
  testing_support::TempDir dir;
  test::RenderWorld w;
};

TEST_F(MaterialFiles, LoadsShaderValuesAndTexture) {
  std::filesystem::create_directories(dir.path() + "/textures");
  // 2 x 2 pixels of 4 bytes each make 16 bytes, all 255: opaque white.
  std::vector<uint8_t> px(16, 255);
  const std::vector<uint8_t> png = test::encode_png(2, 2, px);
  std::ofstream(dir.path() + "/textures/white.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<long>(png.size()));
  write("wall.json", R"({"shader": "standard", "color": "#ff8000", "floats": {"_Transparency": 25},
      "colors": {"_EmissionColor": [0.1, 0.2, 0.3]}, "mainTexture": "textures/white.png",
      "mainTextureOffset": [0.5, 0], "mainTextureScale": [2, 3]})");
  Material* m = load("wall.json");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->name(), "wall");
  EXPECT_EQ(m->shader(), "standard");
  // The green byte of "#ff8000" is hex 80, or 128, so about 0.502 after division by 255. The
  // tolerance allows for float rounding.
  EXPECT_NEAR(m->color().g, 128.0f / 255.0f, 1e-4f);
  EXPECT_EQ(m->get_float("_Transparency"), 25);
  // The file gives three components; alpha is filled in as 1.
  EXPECT_EQ(m->get_color("_EmissionColor"), (Color{0.1f, 0.2f, 0.3f, 1}));
  ASSERT_NE(m->main_texture(), nullptr);
  EXPECT_EQ(m->main_texture()->width(), 2);
  EXPECT_EQ(m->main_texture_offset(), (Vec2{0.5f, 0}));
  EXPECT_EQ(m->main_texture_scale(), (Vec2{2, 3}));
  EXPECT_EQ(load("wall.json"), m);  // one shared material per path
}

TEST_F(MaterialFiles, BadFilesAreErrorsThatNameTheFileAndTheProblem) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each message is a fragment searched for in the error text, so the wording around it may change
  // freely.
  const Case cases[] = {
      {R"({"color": "#ffffff"})", "\"shader\" must name a shader"},
      {R"({"shader": "chrome"})", "unknown shader \"chrome\""},
      {R"({"shader": "standard", "floats": {"_SliceAmount": 1}})", "has no float \"_SliceAmount\""},
      {R"({"shader": "standard", "colour": "#ffffff"})", "unknown key \"colour\""},
      {R"({"shader": "standard", "color": "orange"})", "expected \"#rrggbb\""},
      {R"({"shader": "standard", "mainTexture": "textures/none.png"})", "mainTexture"},
      {R"({"shader": "standard", "blend": "multiply"})", "\"blend\" must be"},
      {R"({"shader": )", "not valid JSON"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Materials are shared per path, so every case gets a fresh name, bad0.json to bad7.json, and
    // cannot meet the result of an earlier one.
    const std::string name = "bad" + std::to_string(n++) + ".json";
    write(name, c.text);
    try {
      load(name);
      ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("materials/" + name), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
}

// The game's material list of a character: shared materials changed for everyone who uses them,
// own copies only for their renderer.
class Renderers : public ::testing::Test {
 protected:
  void SetUp() override {
    shared.set_name("skin");
    // Loops over the addresses of the two members so that each new renderer is stored in a and b.
    // Both start with the same material pointer, not with copies.
    for (MeshRenderer** r : {&a, &b}) {
      GameObject& o = w->create_object("part");
      *r = &o.add_component<MeshRenderer>();
      (*r)->set_shared_material(&shared);
    }
    w.step();
  }
  test::RenderWorld w;
  Material shared{"standard"};
  MeshRenderer* a = nullptr;
  MeshRenderer* b = nullptr;
};

TEST_F(Renderers, ChangingASharedMaterialChangesEveryRendererThatUsesIt) {
  a->shared_material()->set_float("_Transparency", 100);
  EXPECT_EQ(b->shared_material()->get_float("_Transparency"), 100);
  EXPECT_EQ(a->shared_material(), b->shared_material());
}

// The first material() call copies the shared material and puts the copy in the slot; later calls
// return that same copy. From then on shared_material() on this renderer gives the copy too, while
// the other renderer keeps the original.
TEST_F(Renderers, AnOwnMaterialIsMadeOnceAndReplacesTheSharedOneInItsRenderer) {
  Material* own = a->material();
  ASSERT_NE(own, &shared);
  EXPECT_EQ(a->material(), own);
  EXPECT_EQ(a->shared_material(), own);
  EXPECT_EQ(b->shared_material(), &shared);
  own->set_float("_Transparency", 60);
  EXPECT_EQ(shared.get_float("_Transparency"), 0);
  EXPECT_EQ(own->name(), "skin (Instance)");
}

TEST_F(Renderers, OwnMaterialsCopyEverySlotOnce) {
  Material second("unlit");
  // The null slot checks that copying skips empty entries yet keeps their place, so indices still
  // match.
  a->set_shared_materials({&shared, &second, nullptr});
  const std::vector<Material*> first = a->materials();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_NE(first[0], &shared);
  EXPECT_NE(first[1], &second);
  EXPECT_EQ(first[1]->shader(), "unlit");
  EXPECT_EQ(first[2], nullptr);
  EXPECT_EQ(a->materials(), first);
  EXPECT_EQ(a->shared_materials(), first);
}

// A single "material" fills one slot; a "materials" array fills one per entry, in order. Names
// come from the file name without its extension.
TEST(MeshRendererScene, LoadsItsMeshAndMaterialsFromTheScene) {
  test::RenderWorld w;
  w.load(R"({"objects": [
    {"name": "crate", "components": [{"type": "MeshRenderer", "mesh": "box",
       "material": "materials/city_wood.json", "castShadows": false}]},
    {"name": "sign", "components": [{"type": "MeshRenderer", "mesh": "quad",
       "materials": ["materials/city_metal.json", "materials/city_glass.json"]}]}]})");
  auto* crate = w->find("crate")->get_component<MeshRenderer>();
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->mesh(), "box");
  EXPECT_FALSE(crate->cast_shadows);
  ASSERT_EQ(crate->material_count(), 1);
  EXPECT_EQ(crate->shared_material()->name(), "city_wood");
  auto* sign = w->find("sign")->get_component<MeshRenderer>();
  ASSERT_EQ(sign->material_count(), 2);
  EXPECT_EQ(sign->shared_materials()[1]->name(), "city_glass");
}

TEST(MeshRendererScene, AnUnknownMeshIsALoadError) {
  test::RenderWorld w;
  try {
    w.load(
        R"({"objects": [{"name": "blob", "components": [{"type": "MeshRenderer", "mesh": "teapot"}]}]})");
    ADD_FAILURE() << "loaded";
  } catch (const std::exception& e) {
    // The message has to name both the object and the mesh, so that a bad entry can be found in a
    // large scene.
    const std::string what = e.what();
    EXPECT_NE(what.find("blob"), std::string::npos) << what;
    EXPECT_NE(what.find("unknown mesh \"teapot\""), std::string::npos) << what;
  }
}

}  // namespace
}  // namespace fr

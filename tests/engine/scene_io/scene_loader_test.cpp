/*
 * Checks how scene text becomes objects with components, and how fields are written back as JSON.
 * The component Everything declares a field of each kind, so that one scene can exercise every
 * conversion, while Target exists to be referred to. Both types are registered before the first
 * test, because a scene names its components by text. Good scenes are read back field by field;
 * bad ones run through one parameterized test that compares the error and then makes sure the
 * world is empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_io/field_json.h"
#include "engine/scene_io/scene_loader.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

enum class Mood { calm, alert, spotted };
// The argument serves only to pick the overload for Mood. A name's position must equal its enum
// value, since a scene may give either one: 2 and "spotted" mean the same. The list is static, so
// the returned reference stays valid.
const std::vector<std::string>& enum_names(Mood) {
  static const std::vector<std::string> names{"calm", "alert", "spotted"};
  return names;
}

// A plain struct that declares its own fields, which lets it appear in a scene as a nested JSON
// object.
struct Range {
  float min = 0, max = 0;
  static void fields(Fields<Range>& f) {
    f.field("min", &Range::min);
    f.field("max", &Range::max);
  }
};

class Target : public Behaviour {
 public:
  int hits = 0;
  // Declares nothing, so a scene can't set hits; a reference to this component needs only its
  // registered type.
  static void declare(Fields<Target>&) {}
};

// One field of every kind a scene can set.
class Everything : public Behaviour {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vec3 offset{0, 0, 0};
  Color tint;
  Mood mood = Mood::calm;
  LayerMask ground;
  Ref<GameObject> other;
  Ref<Target> target;
  std::vector<Vec3> points;
  Range range;
  const Template* spawn = nullptr;
  float hidden = 0;

  // The names given here are the keys used in a scene. "hidden" is added with state() instead of
  // field(), and a scene that tries to set it is refused as if the name were unknown.
  static void declare(Fields<Everything>& f) {
    f.field("flag", &Everything::flag)
        .field("count", &Everything::count)
        .field("speed", &Everything::speed)
        .field("label", &Everything::label)
        .field("offset", &Everything::offset)
        .field("tint", &Everything::tint)
        .field("mood", &Everything::mood)
        .field("ground", &Everything::ground)
        .field("other", &Everything::other)
        .field("target", &Everything::target)
        .field("points", &Everything::points)
        .field("range", &Everything::range)
        .field("spawn", &Everything::spawn)
        .state("hidden", &Everything::hidden);
  }
};

class SceneLoader : public ::testing::Test {
 protected:
  // Runs once for each suite, not for each test. BadScenes inherits it, so when both suites run in
  // one process the types are registered twice.
  static void SetUpTestSuite() {
    register_type<Everything>("Everything");
    register_type<Target>("Target");
  }
  // Template paths such as templates/crate.json are looked up below this folder of the source
  // tree.
  SceneLoader() { w->asset_root = std::string(FREERUN_SOURCE_DIR) + "/tests/data"; }
  test::TestWorld w;
};

TEST_F(SceneLoader, SetsEveryKindOfField) {
  // A refers to B and B/C, which come later in the text, so references can be resolved only once
  // all objects exist.
  w.load(R"({"objects": [
    {"name": "A", "layer": "Player", "tag": "Player", "position": [1, 2, 3],
     "rotation": [0, 90, 0],
     "components": [{"type": "Everything", "flag": true, "count": 3, "speed": 2.5,
       "label": "hi", "offset": [1, 0, -1], "tint": "#ff000080", "mood": "alert",
       "ground": ["Default", "Metal"], "other": "B/C", "target": "B", "points": [[0,0,0],[1,1,1]],
       "range": {"min": 1, "max": 2}, "spawn": "templates/crate.json"}]},
    {"name": "B", "components": [{"type": "Target"}], "children": [{"name": "C"}]}
  ]})");
  GameObject* a = w->find("A");
  ASSERT_NE(a, nullptr);
  auto* e = a->get_component<Everything>();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, 3);
  EXPECT_FLOAT_EQ(e->speed, 2.5f);
  EXPECT_EQ(e->label, "hi");
  EXPECT_EQ(e->offset, Vec3(1, 0, -1));
  // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128 of 255.
  EXPECT_NEAR(e->tint.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(e->mood, Mood::alert);
  EXPECT_TRUE(e->ground.contains(0));
  EXPECT_TRUE(e->ground.contains(w->layer("Metal")));
  EXPECT_EQ(e->other.get(), w->find_path("B/C"));
  EXPECT_EQ(e->target.get(), w->find("B")->get_component<Target>());
  EXPECT_EQ(e->points.size(), 2u);
  EXPECT_FLOAT_EQ(e->range.max, 2);
  ASSERT_NE(e->spawn, nullptr);
  EXPECT_EQ(a->layer(), w->layer("Player"));
  // The rotation is in degrees: a quarter turn about y makes the object face along +x.
  EXPECT_NEAR(distance(a->transform().forward(), Vec3(1, 0, 0)), 0, 1e-5f);
}

struct BadCase {
  const char* name;
  const char* scene;
  const char* message;  // what the error must say
};

class BadScenes : public SceneLoader, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadScenes, FailWithFileObjectAndField) {
  try {
    w.load(GetParam().scene, "bad.json");
    // FAIL() leaves the test at once, so the check for an empty world below is reached only after
    // a refusal.
    FAIL() << "loaded a bad scene";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
  // Nothing of a failed file stays in the world.
  w.step();
  EXPECT_EQ(w->roots().size(), 0u);
}

// Most messages are compared from the start: file, path of the object with slashes as in A/B,
// component and field, then the reason. The function at the end turns each case's name into a test
// name, so the names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadScenes,
    ::testing::Values(
        BadCase{"unknown_field",
                R"({"objects": [{"name": "A", "children": [{"name": "B", "components":
                  [{"type": "Everything", "sped": 1}]}]}]})",
                "bad.json: A/B: Everything.sped: unknown field"},
        BadCase{"wrong_type",
                R"({"objects": [{"name": "A", "components": [{"type": "Everything", "speed": "fast"}]}]})",
                "bad.json: A: Everything.speed: expected a number, got a string"},
        BadCase{"dangling_reference",
                R"({"objects": [{"name": "A", "components": [{"type": "Everything", "other": "Nowhere"}]}]})",
                "bad.json: A: Everything.other: reference to a missing object \"Nowhere\""},
        BadCase{"wrong_component_reference",
                R"({"objects": [{"name": "A", "components": [{"type": "Everything", "target": "A"}]}]})",
                "bad.json: A: Everything.target: \"A\" has no component"},
        BadCase{"state_is_not_settable",
                R"({"objects": [{"name": "A", "components": [{"type": "Everything", "hidden": 1}]}]})",
                "Everything.hidden: unknown field"},
        BadCase{"unknown_type",
                R"({"objects": [{"name": "A", "components": [{"type": "Nothing"}]}]})",
                "bad.json: A: components[0]: unknown component type \"Nothing\""},
        BadCase{"unknown_enum",
                R"({"objects": [{"name": "A", "components": [{"type": "Everything", "mood": "sad"}]}]})",
                "Everything.mood: unknown value \"sad\""},
        BadCase{"unknown_layer", R"({"objects": [{"name": "A", "layer": "Lava"}]})",
                "bad.json: A: layer: unknown layer \"Lava\""},
        BadCase{"list_element",
                R"({"objects": [{"name": "A", "components": [{"type": "Everything", "points": [[0,0,0],[1,1]]}]}]})",
                "Everything.points[1]: expected [x, y, z]"},
        BadCase{"missing_template",
                R"({"objects": [{"name": "A", "template": "templates/none.json"}]})",
                "cannot read the file"},
        BadCase{"unknown_key", R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})",
                "bad.json: A: unknown key \"postion\""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SceneLoader, TemplatesArePlacedWithOverridesAndOwnReferences) {
  // An override key is the path of a child, a colon, then component and field. The value "Floor"
  // is an object of the scene, not of the template, so references in overrides are looked up in
  // the scene.
  w.load(R"({"objects": [
    {"name": "Floor"},
    {"name": "Box1", "template": "templates/crate.json", "position": [5, 0, 0],
     "overrides": {"Lid:Everything.speed": 7, "Lid:Everything.other": "Floor"}}
  ]})");
  GameObject* box = w->find("Box1");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->transform().position(), Vec3(5, 0, 0));
  auto* lid = box->transform().find("Lid")->object().get_component<Everything>();
  ASSERT_NE(lid, nullptr);
  EXPECT_FLOAT_EQ(lid->speed, 7);
  EXPECT_EQ(lid->other.get(), w->find("Floor"));
  // The template's own reference is relative to its root.
  auto* root = box->get_component<Everything>();
  EXPECT_EQ(root->other.get(), &box->transform().find("Lid")->object());

  // The copy takes the template's name, as no other is given, and its reference must lead to its
  // own Lid, not to the one in Box1.
  GameObject& copy = w->instantiate(*root->spawn, Vec3(0, 1, 0), kIdentity);
  EXPECT_EQ(copy.name(), "Crate");
  EXPECT_EQ(copy.get_component<Everything>()->other.get(),
            &copy.transform().find("Lid")->object());
  EXPECT_EQ(copy.transform().position(), Vec3(0, 1, 0));
}

TEST_F(SceneLoader, WritesFieldsBackForTheTrace) {
  // The mood is given as a number here but must come back as its name, the entry at index 2.
  w.load(R"({"objects": [{"name": "A", "components": [{"type": "Everything", "mood": 2,
    "other": "A", "ground": ["Player"], "offset": [1, 2, 3]}]}]})");
  auto* e = w->find("A")->get_component<Everything>();
  const TypeInfo& t = e->type();
  // Finds the field by its declared name, reaches the value inside the component and converts it
  // by the field's type. The name must be a declared one, since the result of the lookup is used
  // directly.
  auto value = [&](const char* n) {
    return write_field_value(t.field(n)->type, t.field(n)->access(e), *w);
  };
  EXPECT_EQ(value("mood"), "spotted");
  EXPECT_EQ(value("other"), "A");
  // A reference that was never set is written as JSON null.
  EXPECT_EQ(value("target"), nullptr);
  EXPECT_EQ(value("ground"), nlohmann::json::array({"Player"}));
  EXPECT_EQ(value("offset"), nlohmann::json::array({1.0, 2.0, 3.0}));
}

}  // namespace
}  // namespace fr

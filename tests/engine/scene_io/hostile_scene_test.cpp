// Hostile scene and template files: every one is refused with an error that says what is wrong
// and where, in a time that grows with the file, never with a crash, a hang or garbage loaded.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/animation/clip.h"
#include "engine/scene_io/load_error.h"
#include "platform/render.h"
#include "tests/engine/temp_dir.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

struct HostileCase {
  const char* what;
  std::string scene;                  // the scene file's JSON
  std::vector<std::string> mentions;  // all of these appear in the error
};

// One level gives {"objects": [{"name": "N", "children": [{}]}]}: `levels` named objects around an
// innermost empty one.
std::string nested_children(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i)
    s += R"({"name": "N", "children": [)";
  s += "{}";
  for (int i = 0; i < levels; ++i)
    s += "]}";
  return R"({"objects": [)" + s + "]}";
}

class HostileScene : public ::testing::Test {
 protected:
  // The templates lie in a scratch folder that serves as the world's asset root. One includes
  // itself, two include each other, and the box is a harmless one to compare with.
  HostileScene() {
    w->asset_root = dir.path();
    std::filesystem::create_directories(dir.file("templates"));
    write("templates/self.json",
          R"({"name": "Self", "children": [{"template": "templates/self.json"}]})");
    write("templates/ping.json",
          R"({"name": "Ping", "children": [{"template": "templates/pong.json"}]})");
    write("templates/pong.json",
          R"({"name": "Pong", "children": [{"template": "templates/ping.json"}]})");
    write("templates/box.json", R"({"name": "Box"})");
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir.file(name)) << text;
  }
  // Gives back the error's text, or "(loaded)" when there was none, so both outcomes can be
  // compared as strings. Only LoadError is caught: any other exception escapes and fails the test.
  // Calls within one test share the same world.
  std::string error_for(const std::string& scene) {
    try {
      w.load(scene, "hostile.json");
    } catch (const LoadError& e) {
      return e.what();
    }
    return "(loaded)";
  }
  // Declared before the world, so the folder is made first and removed last, after the world that
  // was pointed at it.
  testing_support::TempDir dir;
  test::TestWorld w;
};

TEST_F(HostileScene, IsRefusedWithAnErrorNamingFileObjectAndField) {
  // Leaves the component, its list, the object, the object list and the file open; each row that
  // uses it adds one field and closes them with }]}]}.
  const std::string particles = R"({"objects": [{"name": "Smoke", "components": [
      {"type": "ParticleSystem", )";
  // The numbers are picked to get past a careless check. Cut to 32 bits, 4294967296 would be layer
  // 0 and 4294967297 a maxParticles of 1, both valid. 1e39 is a fine double but above the largest
  // float, about 3.4e38, while 3e38 fits a float and has to be stopped by the range of rate
  // itself. The material path starts inside the folder, but its second ".." climbs above it, so
  // looking only at the start of a path would miss it.
  const std::vector<HostileCase> cases = {
      {"a template that includes itself",
       R"({"objects": [{"name": "A", "template": "templates/self.json"}]})",
       {"templates include each other", "templates/self.json -> templates/self.json"}},
      {"two templates that include each other",
       R"({"objects": [{"name": "A", "template": "templates/ping.json"}]})",
       {"templates/ping.json -> templates/pong.json -> templates/ping.json"}},
      {"thousands of nested children", nested_children(3000), {"hostile.json", "nest deeper"}},
      {"a position beyond a float",
       R"({"objects": [{"name": "Far", "position": [1e308, 0, 0]}]})",
       {"hostile.json", "Far", "position", "does not fit a float"}},
      {"a rotation beyond a float",
       R"({"objects": [{"name": "Spun", "rotation": [0, 1e39, 0]}]})",
       {"Spun", "rotation", "does not fit a float"}},
      {"a scale beyond a float",
       R"({"objects": [{"name": "Big", "scale": [1, 1e300, 1]}]})",
       {"Big", "scale", "does not fit a float"}},
      {"a layer beyond int",
       R"({"objects": [{"name": "L", "layer": 4294967296}]})",
       {"L", "layer", "outside 0..31"}},
      {"a negative layer", R"({"objects": [{"name": "L", "layer": -1}]})", {"L", "layer"}},
      {"an int field beyond int",
       particles + R"("maxParticles": 4294967297}]}]})",
       {"Smoke", "ParticleSystem.maxParticles", "outside"}},
      {"an int field in range but outside its own",
       particles + R"("maxParticles": 0}]}]})",
       {"Smoke", "maxParticles must lie in 1..100000"}},
      {"a particle rate that overflows a count",
       particles + R"("rate": 3e38}]}]})",
       {"Smoke", "rate must lie"}},
      {"a float field beyond a float",
       particles + R"("speed": 1e39}]}]})",
       {"ParticleSystem.speed", "does not fit a float"}},
      {"a template path that leaves the asset folder",
       R"({"objects": [{"name": "Out", "template": "../../../etc/passwd"}]})",
       {"Out", "template", "leaves the asset folder"}},
      {"an absolute template path",
       R"({"objects": [{"name": "Abs", "template": "/etc/passwd"}]})",
       {"Abs", "template", "must be relative"}},
      {"a material path that leaves the asset folder",
       R"({"objects": [{"name": "M", "components": [{"type": "MeshRenderer",
           "material": "materials/../../secret.json"}]}]})",
       {"M", "MeshRenderer.material", "leaves the asset folder"}},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = error_for(c.scene);
    // Each piece is looked for on its own, so the wording around them and their order may change.
    for (const std::string& m : c.mentions)
      EXPECT_NE(error.find(m), std::string::npos) << error;
  }
}

// An error inside a template instance names the instance's path in the scene (each instance of
// a template has its own) and the file the faulty text is in.
TEST_F(HostileScene, AnErrorInATemplateInstanceNamesTheInstanceAndTheTemplate) {
  write("templates/edge.json",
        R"({"name": "Edge", "components": [{"type": "SphereCollider", "radius": 1}]})");
  // The fault sits in a child, so the expected path has one more step, Post, than the name of the
  // instance.
  write("templates/bent_edge.json",
        R"({"name": "Edge", "children": [{"name": "Post",
            "components": [{"type": "SphereCollider", "radius": "wide"}]}]})");
  int made = 0;  // templates are read once: each case has its own file
  // Writes a new template around the given children, bounds1.json, bounds2.json and so on, and
  // loads a scene with one instance of it. The instance has no name, so its path starts with the
  // template's, Bounds.
  const auto bounds = [&](const std::string& edges) {
    const std::string file = "templates/bounds" + std::to_string(++made) + ".json";
    write(file, R"({"name": "Bounds", "children": [)" + edges + "]}");
    return error_for(R"({"objects": [{"template": ")" + file + R"("}]})");
  };
  const std::string south = R"({"template": "templates/edge.json", "name": "Edge_South"})";
  struct Case {
    const char* what;
    std::string edges, error;
  };
  // The order matters: the third row expects bounds3.json, the file its call writes, so a row put
  // before it shifts that number. The two bad overrides blame different files. -1 is a number,
  // refused only by the collider, and the error names the edge template; true is no number at all,
  // and the error names the file that holds the override.
  const Case cases[] = {
      {"a value the component refuses, from an override",
       south + R"(, {"template": "templates/edge.json", "name": "Edge_North",
           "overrides": {"SphereCollider.radius": -1}})",
       "hostile.json: Bounds/Edge_North (template templates/edge.json): SphereCollider: radius "
       "must be positive"},
      {"a bad value in the template's own text",
       south + R"(, {"template": "templates/bent_edge.json", "name": "Edge_West"})",
       "hostile.json: Bounds/Edge_West/Post (template templates/bent_edge.json): "
       "SphereCollider.radius: expected a number, got a string"},
      {"a bad override", south + R"(, {"template": "templates/edge.json", "name": "Edge_East",
           "overrides": {"SphereCollider.radius": true}})",
       "hostile.json: Bounds/Edge_East (template templates/bounds3.json): SphereCollider.radius: "
       "expected a number, got a boolean"},
      {"an instance without a name keeps the template's",
       south + R"(, {"template": "templates/bent_edge.json"})",
       "hostile.json: Bounds/Edge/Post (template templates/bent_edge.json): "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = bounds(c.edges);
    // Found at position 0 means that the error starts with the expected text. The last row ends
    // after the template's name and leaves the rest of the message open.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  // The harmless sibling loads alone, so the errors above came from the second child. It also
  // shows that the world can still load after four refusals.
  EXPECT_EQ(bounds(south), "(loaded)");
  EXPECT_NE(w->find_path("Bounds/Edge_South"), nullptr);
}

// A number beyond even a double stops the JSON reader itself: still a load error, not a crash.
TEST_F(HostileScene, ANumberBeyondADoubleIsAnErrorOfTheFile) {
  // A double ends near 1.8e308, so 1e400 fails while the text is parsed, before any field is
  // looked at. That is why the error names the file but no object or field.
  write("scene.json", R"({"objects": [{"name": "Far", "position": [1e400, 0, 0]}]})");
  try {
    load_scene_file(*w, dir.file("scene.json"));
    ADD_FAILURE() << "loaded";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("scene.json: not valid JSON"), std::string::npos)
        << e.what();
  }
}

TEST_F(HostileScene, DeepButAllowedNestingAndATemplateUsedTwiceStillLoad) {
  // Ninety levels load where three thousand are refused, so the limit on depth lies somewhere
  // between.
  EXPECT_EQ(error_for(nested_children(90)), "(loaded)");
  // Two instances side by side are no cycle: a template may be used again as long as it is not
  // inside itself.
  EXPECT_EQ(error_for(R"({"objects": [{"name": "A", "children": [
      {"template": "templates/box.json"}, {"template": "templates/box.json"}]}]})"),
            "(loaded)");
}

// Loading and clearing n objects costs O(n): twenty thousand empty objects and a scene change
// finish at once. (The time is not asserted; a quadratic clean-up made this test take minutes.)
TEST_F(HostileScene, ManyObjectsLoadAndGoAwayCompletely) {
  std::string scene = R"({"objects": [)";
  for (int i = 0; i < 20000; ++i)
    scene += std::string(i ? "," : "") + R"({"name": "E"})";
  scene += "]}";
  w.load(scene);
  // The count is exact, so the world must hold no other objects before the load.
  EXPECT_EQ(w->object_count(), 20000u);
  w->clear_scene();
  EXPECT_EQ(w->object_count(), 0u);
  // A frame after the clear shows that the emptied world still runs and that no object can be
  // found by its old name.
  w.step();
  EXPECT_EQ(w->find("E"), nullptr);
}

TEST(HostileClip, KeysBeyondAFloatAreRefused) {
  // Both numbers are valid doubles, so the JSON parser accepts them and parse_clip has to refuse
  // them. One is too large and one too far below zero, so a check of the upper end alone would
  // fail the second.
  const char* cases[] = {
      R"({"bones": {"": {"rotation": [[0, [1e39, 0, 0]], [1, [0, 0, 0]]]}}})",
      R"({"bones": {"": {"position": [[0, [0, 0, 0]], [1, [0, -1e300, 0]]]}}})",
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    try {
      anim::parse_clip(nlohmann::json::parse(c), "clips/bad.json");
      // Reached only if parse_clip accepted the keys; without it, a clip that loaded would pass
      // unnoticed, since the other checks run only in the handler.
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("clips/bad.json"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("does not fit a float"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace fr

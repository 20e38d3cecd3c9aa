// The scene schema is made from the registry: every type a scene can place, each with exactly
// the fields the loader reads, starting values as a fresh component holds them.
#include <gtest/gtest.h>

#include "engine/scene_io/scene_schema.h"
#include "tests/support/test_world.h"

namespace fr {
namespace {

TEST(SceneSchema, NamesEveryPlaceableTypeWithTheFieldsTheLoaderReads) {
  test::TestWorld w;
  const nlohmann::json schema = scene_schema(*w);
  const nlohmann::json& defs = schema.at("$defs");
  const nlohmann::json& listed = defs.at("component").at("properties").at("type").at("enum");
  size_t placeable = 0;
  for (const TypeInfo* t : types().all()) {
    const std::string key = "type." + t->name;
    if (!t->create) {
      EXPECT_FALSE(defs.contains(key)) << t->name << " cannot be placed";
      continue;
    }
    ++placeable;
    ASSERT_TRUE(defs.contains(key)) << t->name;
    EXPECT_NE(std::find(listed.begin(), listed.end(), t->name), listed.end()) << t->name;
    const nlohmann::json& props = defs.at(key).at("properties");
    for (const FieldInfo& f : t->fields) {
      EXPECT_EQ(props.contains(f.name), f.serialized) << t->name << "." << f.name;
    }
    EXPECT_TRUE(props.contains("enabled")) << t->name;
  }
  EXPECT_EQ(listed.size(), placeable);
}

TEST(SceneSchema, DefaultsAreWhatAFreshComponentHolds) {
  test::TestWorld w;
  const nlohmann::json schema = scene_schema(*w);
  const nlohmann::json& props = schema.at("$defs").at("type.Rigidbody").at("properties");
  EXPECT_EQ(props.at("mass").at("default"), 1.0);
  EXPECT_EQ(props.at("useGravity").at("default"), true);
  EXPECT_EQ(props.at("mass").at("type"), "number");
}

}  // namespace
}  // namespace fr

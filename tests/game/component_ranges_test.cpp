// Every number a scene gives the game's components is checked when the scene loads: a value that
// would send a transform, a time or an alpha off to infinity (or into nonsense) is an error
// naming the file, the object path and the field, and the values the game's own files use load.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene_io/load_error.h"
#include "tests/support/test_world.h"

namespace fr::test {
namespace {

struct OutOfRangeValue {
  const char* component;  // the component's JSON, without its closing brace
  const char* says;
};

TEST(ComponentRanges, AValueOutsideItsFieldsRangeIsALoadError) {
  const OutOfRangeValue cases[] = {
      {R"("type": "DroneControl", "speed": [3e38, 3e38])",
       "DroneControl: speed must lie in 0..100, got [3e+38, 3e+38]"},
      {R"("type": "DroneControl", "maxHeight": -3e38)",
       "DroneControl: maxHeight must lie in -1000..10000, got -3e+38"},
      {R"("type": "DroneControl", "offset": [-0.05, 0, 0])",
       "DroneControl: offset: its x (the bobbing period) must not be negative"},
      {R"("type": "EnemyFOV", "radius": -5)", "EnemyFOV: radius must lie in 0..1000, got -5"},
      {R"("type": "EnemyFOV", "angle": 400)", "EnemyFOV: angle must lie in 0..360"},
      {R"("type": "HUDControl", "damageTime": 3e38)",
       "HUDControl: damageTime must lie in 0..3600, got 3e+38"},
      {R"("type": "HUDControl", "damageValue": 3e38)",
       "HUDControl: damageValue must lie in 0..1, got 3e+38"},
      {R"("type": "MinimapCamera", "Height": 1e30)",
       "MinimapCamera: Height must lie in -1000..10000"},
      {R"("type": "Kesto", "fade_finalAlpha": 2)",
       "Kesto: fade_finalAlpha must lie in 0..1, got 2"},
      {R"("type": "Kesto", "move_duration": 1e9)", "Kesto: move_duration must lie in -3600..3600"},
      {R"("type": "ReduceResolutionOnStart", "Resolution": 0)",
       "ReduceResolutionOnStart: Resolution must lie in 1..100"},
      {R"("type": "OutOfRange", "alpha": 3e38)", "OutOfRange: alpha must lie in 0..1, got 3e+38"},
      {R"("type": "PhysicalAudio", "sound": 5)", "PhysicalAudio: sound must lie in 0..1, got 5"},
      {R"("type": "CanvasGroup", "alpha": 3e38)", "CanvasGroup: alpha must lie in 0..1, got 3e+38"},
  };
  for (const OutOfRangeValue& c : cases) {
    TestWorld w;
    std::string error = "(loaded)";
    try {
      w.load(std::string(R"({"objects": [{"name": "Rig", "children": [{"name": "Part",
          "components": [{)") +
                 c.component + "}]}]}]}",
             "ranges.json");
    } catch (const LoadError& e) {
      error = e.what();
    }
    EXPECT_EQ(error.rfind(std::string("ranges.json: Rig/Part: ") + c.says, 0), 0u)
        << c.component << "\n  gave: " << error;
  }
}

// The game's own scenes load with every check in place.
TEST(ComponentRanges, TheGamesScenesLoad) {
  for (const char* scene : {"city", "menu", "tools"}) {
    TestWorld w;
    EXPECT_NO_THROW(w->scene_loader(*w, scene)) << scene;
    EXPECT_GT(w->object_count(), 0u) << scene;
  }
}

}  // namespace
}  // namespace fr::test

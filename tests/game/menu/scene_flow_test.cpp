// Scene changes behind a fade, flip-book images, and the start-up resolution cut.
#include <gtest/gtest.h>

#include "game/menu/frame_animator.h"
#include "game/menu/reduce_resolution_on_start.h"
#include "game/menu/scene_loader.h"
#include "tests/game/menu/menu_world.h"

namespace game::menu_test {
namespace {

using fr::test::field;
using nlohmann::json;

// The fader starts transparent and lets touches through, so an opaque or blocking fader seen later
// is the loader's doing.
json loader_scene(const std::string& scene_name = "city") {
  return {
      {"objects",
       {{{"name", "Canvas"},
         {"components", {{{"type", "Canvas"}}}},
         {"children",
          {{{"name", "Fader"},
            {"components",
             {{{"type", "CanvasGroup"}, {"alpha", 0}, {"blocksRaycasts", false}}}}}}}},
        {{"name", "Loader"},
         {"components",
          {{{"type", "SceneLoader"}, {"SceneName", scene_name}, {"fader", "Canvas/Fader"}}}}}}}};
}

TEST(SceneLoaderFade, LoadsInTheFirstFrameTheFaderCoversTheScreenAndOnlyOnce) {
  MenuWorld w;
  w.load(loader_scene());
  w.step();
  // From here a scene change is only written down. The menu scene stays loaded, which keeps the
  // references to the loader and the fader valid after the change.
  SceneLoads loads(*w);
  SceneLoader& loader = *w->find("Loader")->get_component<SceneLoader>();
  fr::CanvasGroup& fader = w.group("Canvas/Fader");
  loader.LoadScene();
  float previous = 0;
  int frames = 0;
  // `previous` is the alpha before the latest step. When the loop ends on a load, it holds the
  // last value before the frame that loaded. The limit of 200 frames ends the test if no load ever
  // comes.
  for (; frames < 200 && loads.names.empty(); ++frames) {
    previous = fader.alpha;
    w.step();
    if (!loads.names.empty()) break;
    EXPECT_LE(fader.alpha, 0.99f) << "the load waits for no frame after the fader covers";
    EXPECT_FALSE(fader.blocks_raycasts);
    // Asking again in each frame of the fade would show up as a second name in the list, if not at
    // once then in the 20 extra frames at the end.
    loader.LoadScene();  // presses during the fade change nothing
  }
  ASSERT_EQ(loads.names, std::vector<std::string>{"city"});
  // The frame before the load ended below the threshold; its own step took the fader above it.
  EXPECT_LE(previous, 0.99f);
  // The step is worked out again here because the fader itself is already set to 1 when the scene
  // changes. Each frame closes the fraction kDt * 6 of the gap to 1; if that were 0.1, an alpha of
  // 0.9895 would become 0.99055 and pass the threshold.
  EXPECT_GT(fr::lerp(previous, 1.0f, fr::test::kDt * 6), 0.99f);
  w.step(20);
  EXPECT_EQ(loads.names.size(), 1u);
}

TEST(SceneLoaderFade, TheFaderIsOpaqueAndBlocksTouchesWhenTheSceneChanges) {
  MenuWorld w;
  w.load(loader_scene());
  w.step();
  SceneLoader& loader = *w->find("Loader")->get_component<SceneLoader>();
  fr::CanvasGroup& fader = w.group("Canvas/Fader");
  bool seen = false;
  // The checks run inside the scene change, since the state at that very moment is what counts.
  // `seen` proves that they ran at all; without it a load that never came would pass.
  w->scene_loader = [&](fr::World&, const std::string&) {
    seen = true;
    EXPECT_EQ(fader.alpha, 1);
    EXPECT_TRUE(fader.blocks_raycasts);
    EXPECT_FALSE(field<bool>(loader, "b1"));
  };
  loader.LoadScene();
  for (int f = 0; f < 200 && !seen; ++f)
    w.step();
  EXPECT_TRUE(seen);
}

// The bad name has to be caught while the scene is read, before anyone presses a button. The
// message must lead to the mistake: the file, the object, the field and the value.
TEST(SceneLoaderFade, ASceneNameThatNamesNoSceneIsALoadError) {
  MenuWorld w;
  try {
    w.load(loader_scene("menuu"));
    FAIL() << "loaded";
  } catch (const std::exception& e) {
    const std::string what = e.what();
    for (const char* part : {"menu_test.json", "Loader", "SceneName", "menuu"}) {
      EXPECT_NE(what.find(part), std::string::npos) << what;
    }
  }
}

// The image starts with a sprite that is not among the three test frames, so the first change is
// visible whichever frame it shows. Despite its name, `fps` is the time in seconds from one frame
// to the next.
json animator_scene(const json& frames, float fps = 0.2f) {
  return {{"objects",
           {{{"name", "Canvas"},
             {"components", {{{"type", "Canvas"}}}},
             {"children",
              {{{"name", "Book"},
                {"components",
                 {{{"type", "Image"}, {"sprite", "textures/ui/loading_bars_5.png"}},
                  {{"type", "FrameAnimator"}, {"frames", frames}, {"fps", fps}}}}}}}}}}};
}

const json kThreeFrames = {"textures/ui/loading_bars_0.png", "textures/ui/loading_bars_1.png",
                           "textures/ui/loading_bars_2.png"};

TEST(FrameAnimator, ShowsTheNextFrameEveryIntervalStartingWithTheSecond) {
  MenuWorld w;
  w.load(animator_scene(kThreeFrames));
  fr::Image& img = w.image("Canvas/Book");
  // Sprites are compared by pointer, so this counts on the world returning the same sprite object
  // for the same path.
  auto frame = [&](int i) {
    return static_cast<fr::Sprite*>(w->asset("sprite", kThreeFrames[i].get<std::string>()));
  };
  const fr::Sprite* initial = img.sprite;
  // Changes are recorded with the game time at which they were seen (0.02 s frames).
  std::vector<std::pair<double, const fr::Sprite*>> changes;
  const fr::Sprite* shown = initial;
  // 45 frames of 0.02 s make 0.9 s, which takes in the changes at 0.2, 0.4, 0.6 and 0.8 s but not
  // the one at 1.0 s.
  for (int f = 0; f < 45; ++f) {
    w.step(1, 0.02f);
    if (img.sprite != shown) {
      shown = img.sprite;
      changes.emplace_back(w->time().time, shown);
    }
  }
  ASSERT_EQ(changes.size(), 4u);
  // The index moves on before the sprite is set, so the first change shows frame 1; after frame 2
  // it wraps round to 0.
  const int expected_frames[] = {1, 2, 0, 1};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(changes[i].second, frame(expected_frames[i])) << i;
    // A change is noticed only at the end of a step, so it may be one frame of 0.02 s off; the
    // tolerance is just above that.
    EXPECT_NEAR(changes[i].first, 0.2 * static_cast<double>(i + 1), 0.021) << i;
  }
}

TEST(FrameAnimator, ASingleFrameIsSetAtEveryCall) {
  MenuWorld w;
  // json::array is written out because braces around a single string can be read as the string
  // itself instead of a list of one.
  w.load(animator_scene(json::array({"textures/ui/loading_bars_0.png"}), 0.1f));
  fr::Image& img = w.image("Canvas/Book");
  w.step(8, 0.02f);
  const fr::Sprite* only = img.sprite;
  EXPECT_EQ(only->name, "loading_bars_0");
  // With one frame the index never changes, so clearing the sprite is the way to see that it is
  // set again. The 0.12 s that follow are longer than the 0.1 s interval.
  img.sprite = nullptr;
  w.step(6, 0.02f);
  EXPECT_EQ(img.sprite, only);
}

// Each case gets its own world, and ADD_FAILURE lets the second case run even if the first one
// loads. The error has to name both the object's path and the field at fault.
TEST(FrameAnimator, EmptyFramesOrNoIntervalAreLoadErrors) {
  struct Case {
    json frames;
    float fps;
    const char* says;
  };
  const Case cases[] = {{json::array(), 0.2f, "frames"}, {kThreeFrames, 0.0f, "fps"}};
  for (const Case& c : cases) {
    MenuWorld w;
    try {
      w.load(animator_scene(c.frames, c.fps));
      ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("Canvas/Book"), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

TEST(ReduceResolutionOnStart, CutsWhateverResolutionIsInForce) {
  MenuWorld w(2340, 1080);
  // Set before the scene loads, so the cut finds a scale already in force: 2340 x 1080 at one half
  // is 1170 x 540.
  w->renderer().set_render_scale(0.5f);  // as the menu left it
  w.load(
      {{"objects", {{{"name", "Cut"}, {"components", {{{"type", "ReduceResolutionOnStart"}}}}}}}});
  w.step();
  // The cut takes four fifths of the resolution in force, not of the screen: 1170 x 540 becomes
  // 936 x 432. `resW` keeps the width from before the cut, 1170.
  EXPECT_EQ(w->renderer().resolution(), (fr::Resolution{936, 432}));
  EXPECT_EQ(field<int>(*w->find("Cut")->get_component<ReduceResolutionOnStart>(), "resW"), 1170);
  // No step follows, so the resolution has to come from the current screen size when it is read.
  // The combined share of 0.4 turns 1080 x 2340 into 432 x 936.
  w->input().set_screen_size({1080, 2340});  // the phone turned upright keeps its shape
  EXPECT_EQ(w->renderer().resolution(), (fr::Resolution{432, 936}));
}

}  // namespace
}  // namespace game::menu_test

/*
 * Splits a scene change between a flag, a per-frame fade and a routine. LoadScene sets b1, which
 * blocks further calls and lets update() raise the fader's alpha, while startt waits for that
 * alpha before loading.
 */
#include "game/menu/scene_loader.h"

#include "platform/ui.h"
#include "platform/world.h"

namespace game {

void SceneLoader::declare(fr::Fields<SceneLoader>& f) {
  f.field("SceneName", &SceneLoader::SceneName)
      .field("fader", &SceneLoader::fader)
      .state("b1", &SceneLoader::b1);
  f.method("LoadScene", &SceneLoader::LoadScene);
}

std::string SceneLoader::validate() const {
  if (!fader) return "fader: the fader panel must be set";
  if (!world().has_scene(SceneName)) return "SceneName: no scene \"" + SceneName + "\"";
  return {};
}

void SceneLoader::start() {
  b1 = false;
}

void SceneLoader::LoadScene() {
  if (b1) return;
  b1 = true;
  start_routine(startt());
}

void SceneLoader::update() {
  if (!b1 || !fader) return;
  fader->alpha = fr::lerp(fader->alpha, 1.0f, world().time().delta_time * 6);
}

fr::Routine SceneLoader::startt() {
  b1 = true;
  // The fade nears 1 without reaching it, so 0.99 counts as covered and alpha is then set to 1.
  co_await fr::wait_until([this] { return !fader || fader->alpha > 0.99f; });
  if (fader) {
    fader->blocks_raycasts = true;
    fader->alpha = 1;
  }
  b1 = false;
  world().load_scene(SceneName);
}

}  // namespace game

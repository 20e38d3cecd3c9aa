// Changes to another scene behind a full-screen fade: a button calls LoadScene, the fader panel
// fades in over the view, and once it covers the screen the named scene replaces this one.
#pragma once

#include <string>

#include "platform/fields.h"
#include "platform/scene.h"

namespace fr {
class CanvasGroup;
}

namespace game {

class SceneLoader : public fr::Behaviour {
 public:
  static void declare(fr::Fields<SceneLoader>& f);

  void start() override;
  void update() override;
  std::string validate() const override;

  void LoadScene();

  std::string SceneName;
  fr::Ref<fr::CanvasGroup> fader;

 private:
  fr::Routine startt();

  bool b1 = false;
};

}  // namespace game

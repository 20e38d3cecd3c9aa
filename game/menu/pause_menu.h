// The pause of the game scene. Escape, the gamepad's Start button (the "Pause" button of the
// bindings), the HUD's pause button on touch screens, or the window losing the focus (a page
// that is hidden) stop game time and show the pause panel: Resume, the graphics settings of the
// main menu (the same store) and Main menu. The panel fades in real time; Resume, Escape or
// Start again go on where play stood. While the intro plays, Escape skips the intro instead.
#pragma once

#include <string>

#include "platform/fields.h"
#include "platform/scene.h"

namespace fr {
class CanvasGroup;
}

namespace game {

class PauseMenu : public fr::Behaviour {
 public:
  static void declare(fr::Fields<PauseMenu>& f);

  void start() override;
  void update() override;
  bool runs_while_paused() const override { return true; }
  std::string validate() const override;

  // Button entry points.
  void Pause();
  void Resume();
  void MainMenu();

  fr::Ref<fr::CanvasGroup> panel;       // the pause panel; hidden while playing
  fr::Ref<fr::GameObject> pauseButton;  // the HUD's, hidden while the intro plays
  std::string menuScene;                // what Main menu opens
  float fadeSpeed = 8;                  // panel alpha per real second

 private:
  // Whether the scene's intro holds the keys (Escape skips it) this frame or did in the last.
  bool IntroHoldsKeys();

  bool paused = false;
  bool introPlayed = false;  // the intro was playing at the last update
  bool hadFocus = true;
};

}  // namespace game

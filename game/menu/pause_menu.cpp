/*
 * Turns lost focus, the "Pause" button and the panel's buttons into one paused flag, which Pause
 * and Resume change together with the world's pause. update() reads focus first, then the intro,
 * then the button, and last moves the panel towards what the flag asks for. Pause and Resume
 * return early when nothing would change, so several triggers can call them.
 */
#include "game/menu/pause_menu.h"

#include "game/intro/player_intro.h"
#include "platform/math.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {

void PauseMenu::declare(fr::Fields<PauseMenu>& f) {
  f.field("panel", &PauseMenu::panel)
      .field("pauseButton", &PauseMenu::pauseButton)
      .field("menuScene", &PauseMenu::menuScene)
      .field("fadeSpeed", &PauseMenu::fadeSpeed)
      .state("paused", &PauseMenu::paused)
      .state("introPlayed", &PauseMenu::introPlayed)
      .state("hadFocus", &PauseMenu::hadFocus);
  f.method("Pause", &PauseMenu::Pause)
      .method("Resume", &PauseMenu::Resume)
      .method("MainMenu", &PauseMenu::MainMenu);
}

std::string PauseMenu::validate() const {
  if (!panel) return "panel: the pause panel must be set";
  if (!world().has_scene(menuScene)) return "menuScene: no scene \"" + menuScene + "\"";
  return {};
}

void PauseMenu::start() {
  // Takes over the world's pause state and shows or hides the panel at once, without a fade.
  paused = world().paused();
  if (panel) {
    panel->alpha = paused ? 1.0f : 0.0f;
    panel->object().set_active(paused);
  }
}

// Call this once per update, as it overwrites introPlayed. If the intro plays in frame 10 and has
// ended in frame 11, frame 11 still returns true and frame 12 false, so the press that skips the
// intro cannot also pause.
bool PauseMenu::IntroHoldsKeys() {
  const PlayerIntro* intro = world().find_component<PlayerIntro>();
  const bool playing = intro && intro->Playing();
  const bool held = playing || introPlayed;
  introPlayed = playing;
  return held;
}

void PauseMenu::update() {
  fr::Input& input = world().input();
  const bool focused = input.focused();
  // Only the change from focused to unfocused pauses; regaining focus does not resume.
  if (hadFocus && !focused) Pause();
  hadFocus = focused;

  const bool intro = IntroHoldsKeys();
  if (pauseButton && pauseButton->active_self() == intro) pauseButton->set_active(!intro);
  if (!intro && input.button_down("Pause")) {
    if (paused) {
      Resume();
    } else {
      Pause();
    }
  }

  if (!panel) return;
  // The panel lives in real time: game time stands while it shows.
  const float step = fadeSpeed * world().time().unscaled_delta_time;
  panel->alpha = fr::move_towards(panel->alpha, paused ? 1.0f : 0.0f, step);
  panel->interactable = paused;
  panel->blocks_raycasts = paused;
  // The object stays active until the fade-out ends; at a fadeSpeed of 8 that takes 1/8 s from
  // full alpha.
  if (!paused && panel->alpha <= 0) panel->object().set_active(false);
}

void PauseMenu::Pause() {
  if (paused) return;
  paused = true;
  world().set_paused(true);
  if (panel) panel->object().set_active(true);
}

void PauseMenu::Resume() {
  if (!paused) return;
  paused = false;
  world().set_paused(false);
}

void PauseMenu::MainMenu() {
  // The scene change ends the pause with the scene.
  world().load_scene(menuScene);
}

}  // namespace game

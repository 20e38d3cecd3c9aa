// The routes panel of the main menu and the pause menu: one row per time-trial route with its
// title and best time; picking one starts the city on it.
#pragma once

#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/scene.h"
#include "platform/trials.h"

namespace fr {
class Text;
}

namespace game {

class TrialMenu : public fr::Behaviour {
 public:
  static void declare(fr::Fields<TrialMenu>& f);
  std::string validate() const override;
  bool runs_while_paused() const override { return true; }

  void start() override;

  // Button entry points.
  void Open();
  void Close();
  void Pick(int i);

  std::vector<fr::TrialRoute*> routes;
  fr::Ref<fr::GameObject> panel;
  std::vector<fr::Ref<fr::Text>> titles;  // one per route
  std::vector<fr::Ref<fr::Text>> bests;   // one per route: "0:41.23", or "-" before a finish
  std::string gameScene;

 private:
  void Fill();
};

// A button's way to the routes panel from a template that cannot name the panel's object (the
// HUD's pause panel): opens the scene's routes panel, when the scene has one.
class OpenRoutes : public fr::Behaviour {
 public:
  static void declare(fr::Fields<OpenRoutes>& f);
  bool runs_while_paused() const override { return true; }
  void Open();
};

}  // namespace game

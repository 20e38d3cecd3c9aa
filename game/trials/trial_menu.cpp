/*
 * Fills the route rows, shows or hides their panel, and starts a picked route by leaving its name
 * in the app and loading the game scene. Routes, titles and bests are matched by index alone, so
 * validate insists on equal lengths and Fill relies on them. Open refills the texts before it
 * shows the panel, and OpenRoutes reaches that same Open by searching the world for a menu.
 */
#include "game/trials/trial_menu.h"

#include "game/trials/trial_control.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {

void TrialMenu::declare(fr::Fields<TrialMenu>& f) {
  f.field("routes", &TrialMenu::routes)
      .field("panel", &TrialMenu::panel)
      .field("titles", &TrialMenu::titles)
      .field("bests", &TrialMenu::bests)
      .field("gameScene", &TrialMenu::gameScene);
  f.method("Open", &TrialMenu::Open)
      .method("Close", &TrialMenu::Close)
      .method("Pick", &TrialMenu::Pick);
}

std::string TrialMenu::validate() const {
  if (routes.empty()) return "routes: at least one route";
  for (const fr::TrialRoute* r : routes)
    if (!r) return "routes: every entry needs a route file";
  if (titles.size() != routes.size() || bests.size() != routes.size())
    return "titles, bests: one of each per route";
  if (!panel) return "panel: the routes panel must be set";
  if (!world().has_scene(gameScene)) return "gameScene: no scene \"" + gameScene + "\"";
  return {};
}

void TrialMenu::start() {
  Fill();
  panel->set_active(false);
}

void TrialMenu::Fill() {
  // Read afresh each time: a run in the city may have set a new best since.
  fr::TrialRecords records = TrialRecordsOf(world());
  for (size_t i = 0; i < routes.size(); ++i) {
    const fr::TrialRecord& r = records.get(routes[i]->name);
    // A text slot may be empty: validate compares the counts but does not look at the entries.
    if (titles[i]) titles[i]->text = routes[i]->title;
    if (bests[i]) bests[i]->text = r.empty() ? "-" : TrialClock(r.best);
  }
}

void TrialMenu::Open() {
  Fill();
  panel->set_active(true);
}

void TrialMenu::Close() {
  panel->set_active(false);
}

void TrialMenu::Pick(int i) {
  // With three routes only 0 to 2 pass; another index from a button is ignored.
  if (i < 0 || i >= static_cast<int>(routes.size())) return;
  fr::World& w = world();
  w.app().trial = routes[static_cast<size_t>(i)]->name;
  // This menu also works while the game is paused, so the pause is lifted before the city loads.
  w.set_paused(false);
  w.load_scene(gameScene);
}

void OpenRoutes::declare(fr::Fields<OpenRoutes>& f) {
  f.method("Open", &OpenRoutes::Open);
}

void OpenRoutes::Open() {
  if (TrialMenu* menu = world().find_component<TrialMenu>()) menu->Open();
}

}  // namespace game

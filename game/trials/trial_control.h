// A time trial in the city: nothing until the player picks a route (from the menu, the pause
// menu or `--trial NAME`); then the runner stands at the route's start, a 3-2-1 countdown runs, a
// timer counts on the HUD, the next checkpoint shows as a marker in the world (and so on the
// minimap), passing one shows the split against the best run, and the finish shows the time, the
// best and Retry / Next route / Free run. A finish after a missed checkpoint does not count. The
// best run's ghost plays beside the runner. Retry, Next route and picking a route start the city
// afresh with the route, so every try meets the same city.
#pragma once

#include <string>
#include <vector>

#include "game/trials/trial_ghost.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/trials.h"

namespace fr {
class Text;
class World;
}  // namespace fr

namespace game {

class PlayerController;

// "0:41.23"
std::string TrialClock(double seconds);
// The routes' records of this world's data folder (in memory only without one).
fr::TrialRecords TrialRecordsOf(fr::World& world);
// "-0.42" ahead of the best, "+1.05" behind it.
std::string TrialSplit(double delta);

class TrialControl : public fr::Behaviour {
 public:
  static void declare(fr::Fields<TrialControl>& f);
  std::string validate() const override;

  void start() override;
  void update() override;
  void late_update() override;

  // Button entry points.
  void Retry();
  void NextRoute();
  void FreeRun();
  // Starts route i of routes afresh.
  void Pick(int i);

  std::vector<fr::TrialRoute*> routes;
  fr::Ref<PlayerController> player;
  fr::Ref<TrialGhost> ghost;
  fr::Ref<fr::GameObject> marker;  // a translucent column on the next gate
  fr::Ref<fr::GameObject> runHud;  // timer, split and countdown; shown while a route runs
  fr::Ref<fr::Text> routeTitle;
  fr::Ref<fr::Text> timer;
  fr::Ref<fr::Text> split;
  fr::Ref<fr::Text> countdown;
  fr::Ref<fr::GameObject> finishPanel;
  fr::Ref<fr::Text> finishTime;
  fr::Ref<fr::Text> finishBest;
  fr::Ref<fr::Text> finishNote;
  float countdownTime = 3;  // seconds of 3-2-1
  float ghostRate = 20;     // ghost samples a second
  float splitShown = 3;     // seconds a split stays on screen
  fr::Color ahead{0.35f, 0.9f, 0.4f, 1};
  fr::Color behind{0.95f, 0.3f, 0.25f, 1};

  // Run-time state, traced: "free", "countdown", "run" or "finished"; the route; the trial
  // clock; the next checkpoint; the last finish's time and whether it counted.
  std::string state = "free";
  std::string route;
  float time = 0;
  int checkpoint = 0;
  float lastTime = 0;
  bool counted = false;
  std::string note;

 private:
  fr::TrialRoute* Route() const;
  void Begin();
  void Place();
  void Run(float t);
  void Pass(float t);
  void Finish(float t);
  void ShowMarker();
  void ShowSplit(const std::string& text, fr::Color colour);

  fr::TrialRecords records;
  double startAt = 0;
  double splitAt = -1;
  std::vector<double> splits;
  GhostRecorder recorder;
};

}  // namespace game

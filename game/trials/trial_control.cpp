/*
 * Runs a trial as a state machine held in the string state. start takes the route name from the
 * app and Begin opens the countdown; update holds the runner until startAt and then switches to
 * "run", where late_update records the ghost and tests the gates until Finish stores a better run.
 * Retry and NextRoute go through Pick, which leaves the route name in the app and reloads the
 * scene for the next start to read. Place, Run and Finish use Route() unchecked, so route must
 * name a listed route during the countdown and the run.
 */
#include "game/trials/trial_control.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/camera/player_camera.h"
#include "game/player/player_controller.h"
#include "platform/animation.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {

std::string TrialClock(double seconds) {
  // Rounding to whole hundredths before splitting carries correctly: 59.996 becomes 6000 and
  // prints 1:00.00, not 0:60.00. Negative times count as zero.
  const long hundredths = std::lround(std::max(seconds, 0.0) * 100);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60,
                hundredths % 100);
  return text;
}

fr::TrialRecords TrialRecordsOf(fr::World& world) {
  const std::string& data = world.app().persistent_data_path;
  return fr::TrialRecords(data.empty() ? std::string() : data + "/trials");
}

std::string TrialSplit(double delta) {
  char text[32];
  // The sign comes from the unrounded delta, so an exact tie prints +0.00 and -0.001 prints -0.00.
  std::snprintf(text, sizeof text, "%c%.2f", delta < 0 ? '-' : '+', std::abs(delta));
  return text;
}

void TrialControl::declare(fr::Fields<TrialControl>& f) {
  f.field("routes", &TrialControl::routes)
      .field("player", &TrialControl::player)
      .field("ghost", &TrialControl::ghost)
      .field("marker", &TrialControl::marker)
      .field("runHud", &TrialControl::runHud)
      .field("routeTitle", &TrialControl::routeTitle)
      .field("timer", &TrialControl::timer)
      .field("split", &TrialControl::split)
      .field("countdown", &TrialControl::countdown)
      .field("finishPanel", &TrialControl::finishPanel)
      .field("finishTime", &TrialControl::finishTime)
      .field("finishBest", &TrialControl::finishBest)
      .field("finishNote", &TrialControl::finishNote)
      .field("countdownTime", &TrialControl::countdownTime)
      .field("ghostRate", &TrialControl::ghostRate)
      .field("splitShown", &TrialControl::splitShown)
      .field("ahead", &TrialControl::ahead)
      .field("behind", &TrialControl::behind)
      .state("state", &TrialControl::state)
      .state("route", &TrialControl::route)
      .state("time", &TrialControl::time)
      .state("checkpoint", &TrialControl::checkpoint)
      .state("lastTime", &TrialControl::lastTime)
      .state("counted", &TrialControl::counted)
      .state("note", &TrialControl::note);
  f.method("Retry", &TrialControl::Retry)
      .method("NextRoute", &TrialControl::NextRoute)
      .method("FreeRun", &TrialControl::FreeRun)
      .method("Pick", &TrialControl::Pick);
}

std::string TrialControl::validate() const {
  if (routes.empty()) return "routes: at least one route";
  for (const fr::TrialRoute* r : routes)
    if (!r) return "routes: every entry needs a route file";
  if (!player) return "player: the runner must be set";
  if (countdownTime < 0 || countdownTime > 10) return "countdownTime: 0 to 10 s";
  if (ghostRate < 1 || ghostRate > 120) return "ghostRate: 1 to 120 samples a second";
  return {};
}

// Null for an empty or unlisted name, which start, Retry and ShowMarker use as the test for having
// a route.
fr::TrialRoute* TrialControl::Route() const {
  for (fr::TrialRoute* r : routes)
    if (r && r->name == route) return r;
  return nullptr;
}

void TrialControl::start() {
  fr::World& w = world();
  records = TrialRecordsOf(w);
  if (runHud) runHud->set_active(false);
  if (finishPanel) finishPanel->set_active(false);
  if (marker) marker->set_active(false);
  route = w.app().trial;
  if (Route()) {
    Begin();
  } else if (!route.empty()) {
    fr::log_warning("no route \"" + route + "\"; the city plays free");
    route.clear();
  }
}

void TrialControl::Begin() {
  const fr::TrialRoute* r = Route();
  state = "countdown";
  time = 0;
  checkpoint = 0;
  counted = false;
  note.clear();
  splits.clear();
  // The run's zero time, still ahead during the countdown; the clock, splits and ghost samples are
  // measured from it.
  startAt = world().time().time + countdownTime;
  if (runHud) runHud->set_active(true);
  if (routeTitle) routeTitle->text = r->title;
  if (split) split->text.clear();
  // Shows the ghost at its first sample, where it waits, since update moves it only in "run". An
  // empty track hides it.
  if (ghost) ghost->Play(records.get(route).ghost);
  Place();
  ShowMarker();
}

void TrialControl::Place() {
  const fr::TrialRoute* r = Route();
  // Control stays off while the countdown calls this each frame; update gives it back once, at the
  // signal.
  player->controlable = false;
  player->transform().set_pose(r->start, fr::euler(0, r->start_yaw, 0));
  if (player->camControl) player->camControl->SetYawPitch(r->start_yaw, 10);
}

void TrialControl::update() {
  fr::World& w = world();
  // The route the city was started with is taken once every set-up has run.
  if (!w.app().trial.empty()) w.app().trial.clear();
  if (state == "countdown") {
    const double left = startAt - w.time().time;
    if (left > 0) {
      // Held at the start until the signal, whatever the intro or the input did.
      Place();
      // Rounding up shows 3 for 2.4 seconds left plus one whole step, so 2.4 reads 3 and 0.2 reads
      // 1; zero cannot appear because left is above 0 here.
      if (countdown) countdown->text = std::to_string(static_cast<int>(std::ceil(left)));
      return;
    }
    // No return follows, so the run block below already sets the clock and the ghost in this same
    // frame.
    state = "run";
    player->controlable = true;
    if (countdown) countdown->text = "GO";
    if (const fr::Animator* a = player->get_component<fr::Animator>())
      recorder.Begin(*a, ghostRate);
  }
  if (state == "run") {
    time = static_cast<float>(w.time().time - startAt);
    if (timer) timer->text = TrialClock(time);
    if (countdown && time > 0.8f) countdown->text.clear();
    if (ghost) ghost->ShowAt(time);
  }
  // splitAt is -1 while no split is due to be cleared. This stands outside the run block, so a
  // split still goes away after the finish.
  if (split && splitAt >= 0 && w.time().time - splitAt > splitShown) {
    split->text.clear();
    splitAt = -1;
  }
  if (w.input().button_down("Retry") && state != "free") Retry();
}

void TrialControl::late_update() {
  if (state != "run") return;
  const double t = world().time().time - startAt;
  // Recording comes before Run, because Run may call Finish, which moves the track away; the
  // finishing frame has to be in it by then.
  if (const fr::Animator* a = player->get_component<fr::Animator>())
    recorder.Record(*a, player->transform(), t);
  Run(static_cast<float>(t));
}

void TrialControl::Run(float t) {
  const fr::TrialRoute* r = Route();
  const fr::Vec3 p = player->transform().position();
  const int count = static_cast<int>(r->checkpoints.size());
  // Only the next checkpoint in order is tested, one a frame. The finish is open even with
  // checkpoints left, which ends the run uncounted; where the two boxes overlap, the checkpoint
  // goes first.
  if (checkpoint < count && r->checkpoints[static_cast<size_t>(checkpoint)].box.contains(p)) {
    Pass(t);
  } else if (r->finish.box.contains(p)) {
    Finish(t);
  }
}

void TrialControl::Pass(float t) {
  const fr::TrialRecord& best = records.get(route);
  // The index is taken before checkpoint advances: i is the gate just passed, while ShowMarker
  // below must see the next one.
  const size_t i = static_cast<size_t>(checkpoint);
  splits.push_back(t);
  ++checkpoint;
  // The record may hold fewer splits than the route has gates; then the plain time is shown.
  // Passing at 12.5 against a split of 13.0 shows -0.50 in the ahead colour, which a tie gets too.
  if (i < best.splits.size() && !best.empty()) {
    const double delta = t - best.splits[i];
    ShowSplit(TrialSplit(delta), delta <= 0 ? ahead : behind);
  } else {
    ShowSplit(TrialClock(t), fr::Color{1, 1, 1, 1});
  }
  ShowMarker();
}

void TrialControl::Finish(float t) {
  const fr::TrialRecord& best = records.get(route);
  const size_t count = Route()->checkpoints.size();
  // Leaving "run" stops late_update from recording into the track that is moved out below.
  state = "finished";
  lastTime = t;
  counted = static_cast<size_t>(checkpoint) == count;
  const bool faster = counted && (best.empty() || t < best.best);
  // Copied before records.put, so the panel does not depend on what put does to the record best
  // refers to.
  const double shownBest = faster ? t : best.best;
  if (faster) {
    fr::TrialRecord record;
    record.best = t;
    record.splits = splits;
    record.ghost = std::move(recorder.Track());
    records.put(route, std::move(record));
  }
  note = !counted ? "Checkpoint missed" : faster ? "New best" : "";
  if (timer) timer->text = TrialClock(t);
  if (finishTime) finishTime->text = "TIME  " + TrialClock(t);
  if (finishBest) finishBest->text = shownBest > 0 ? "BEST  " + TrialClock(shownBest) : "BEST  -";
  if (finishNote) finishNote->text = note;
  if (finishPanel) finishPanel->set_active(true);
  if (marker) marker->set_active(false);
}

void TrialControl::ShowMarker() {
  const fr::TrialRoute* r = Route();
  if (!marker || !r) return;
  const size_t i = static_cast<size_t>(checkpoint);
  // After the last checkpoint the index equals the list's size and the marker moves to the finish.
  const fr::TrialBox& box = i < r->checkpoints.size() ? r->checkpoints[i].box : r->finish.box;
  marker->set_active(true);
  marker->transform().set_position(box.center());
  marker->transform().set_local_scale(box.size());
}

void TrialControl::ShowSplit(const std::string& text, fr::Color colour) {
  if (!split) return;
  split->text = text;
  split->color = colour;
  splitAt = world().time().time;
}

void TrialControl::Retry() {
  if (Route())
    Pick(static_cast<int>(std::find(routes.begin(), routes.end(), Route()) - routes.begin()));
}

void TrialControl::NextRoute() {
  const auto it = std::find(routes.begin(), routes.end(), Route());
  // One past the current route, wrapped by the remainder below: with three routes, index 2 gives 3
  // % 3 = 0. No current route also gives 0. validate's demand for a route keeps the divisor from
  // being zero.
  const int i = it == routes.end() ? 0 : static_cast<int>(it - routes.begin()) + 1;
  Pick(i % static_cast<int>(routes.size()));
}

void TrialControl::FreeRun() {
  state = "free";
  // With no route name Route() is null, so Retry does nothing and NextRoute starts from the first
  // route. The scene is not reloaded.
  route.clear();
  if (runHud) runHud->set_active(false);
  if (finishPanel) finishPanel->set_active(false);
  if (marker) marker->set_active(false);
  if (ghost) ghost->Hide();
}

void TrialControl::Pick(int i) {
  if (i < 0 || i >= static_cast<int>(routes.size()) || !routes[static_cast<size_t>(i)]) return;
  fr::World& w = world();
  // Set before the load, since start in the reloaded scene reads the route from here.
  w.app().trial = routes[static_cast<size_t>(i)]->name;
  w.load_scene(w.scene_name());
}

}  // namespace game

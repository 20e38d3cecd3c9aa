// The autopilot (`--pilot PLAN.json`): plays a plan of legs as a player would, closed loop on
// where the runner really is, so that a recording made from it (`--record`) can be made again in
// one command after the level or the mover changes.
//
// The plan is {"legs": [LEG, ...]}; every leg has an optional "name" (for errors) and one kind:
//   {"go": [x, z], "gait": "walk"|"jog"|"sprint", "within": m, "timeout": s, "subject": PATH}
//       push the move stick (relative to the main camera) towards the point until the subject
//       (default "Player") is within "within" metres of it (default 0.4) on the ground plan;
//       "go": [x, y, z] also holds Drone-Up or Drone-Down until the subject is at that height
//       (for flying the drone); "stop": true lets go of the stick on arrival; with "until" (as
//       below) the leg ends when the watch shows it instead, wherever the subject is
//   {"push": [x, y], "for": s | "until": ...}  hold the move stick as it is given (a ladder)
//   {"press": BUTTON}                     press the button once; the stick stays as it was
//   {"key": KEY, "for": s}                hold a key for that long (the stick stays)
//   {"look": [dx, dy], "for": s}          turn the camera by that many pixels a frame
//   {"wait": s, "keep": bool}             wait; the stick lets go unless "keep"
//   {"until": WATCH, "is": VALUE | "not": VALUE | "prefix": TEXT | "above": NUMBER, "timeout": s,
//    "keep": bool}
//       wait until a watched value (the trace's watch syntax) shows it
// A leg that does not end within its timeout (default 20 s) stops the run with an error naming it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/watch_test.h"
#include "engine/trace/watch.h"
#include "platform/math.h"
#include "platform/world.h"

namespace fr {

struct PilotLeg {
  enum class Kind { go, push, press, key, look, wait, until };
  Kind kind = Kind::wait;
  std::string name;
  std::string subject = "Player";
  Vec3 to{0, 0, 0};
  bool has_height = false;
  float push = 1;  // the stick's push: walk 0.45, jog and sprint 1
  bool run = false;
  float within = 0.4f;
  bool stop = false;
  bool keep = false;
  std::string button;   // press, key
  Vec2 look{0, 0};      // look: pixels a frame; push: the stick
  double seconds = 0;   // key, look, wait
  double timeout = 20;  // go, until
  std::string watch;    // until
  WatchTest test;       // until
};

class PilotInput : public Service {
 public:
  // Throws std::runtime_error naming the file and the leg ("legs[3]") when a leg is ill-formed.
  PilotInput(const nlohmann::json& plan, const std::string& file);
  static PilotInput load(const std::string& path);

  void sample_input(World& w) override;
  // Every leg flown (the run can end).
  bool done() const { return next_ >= legs_.size(); }
  // Empty while all goes well; else why the plan could not be flown.
  const std::string& failure() const { return failure_; }

 private:
  bool fly(World& w, const PilotLeg& leg);               // true when the leg is over
  bool shows(World& w, const PilotLeg& leg);             // the leg's watch shows what it waits for
  bool waited(World& w, const PilotLeg& leg, double t);  // shows it, or failed by the timeout
  void steer(World& w, const PilotLeg& leg);
  void fail(World& w, const PilotLeg& leg, const std::string& why);

  std::string file_;
  std::vector<PilotLeg> legs_;
  size_t next_ = 0;
  double leg_start_ = -1;
  WatchReader reader_;
  Vec2 stick_{0, 0};
  bool run_ = false;
  bool up_ = false, down_ = false;  // Drone-Up, Drone-Down
  Vec2 fed_stick_{0, 0};
  bool fed_run_ = false, fed_up_ = false, fed_down_ = false;
  std::string failure_;
};

}  // namespace fr

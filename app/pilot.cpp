/*
 * Flies a plan of legs by feeding the game's input. The whole plan is parsed first, so a malformed
 * leg throws before the flight begins. Each frame sample_input lets fly work on the current leg
 * and moves on when it ends; fly, steer and waited only set the wanted stick and buttons or send
 * single events, and sample_input feeds the changes at its end. A leg that cannot be completed
 * goes through fail, which keeps the reason and ends the plan.
 */
#include "app/pilot.h"

#include <cmath>
#include <stdexcept>

#include "engine/input/scripted_input.h"
#include "platform/input.h"

namespace fr {
namespace {

Vec3 flat_of(Vec3 v) {
  return {v.x, 0, v.z};
}

// The first key found, in the order of the tests below, decides the kind. "until" comes last
// because it can also stand beside another key: with "go" it makes a go leg that ends on a state,
// and alone it is a leg that only waits for one.
PilotLeg parse_leg(const nlohmann::json& j, const std::string& where) {
  auto bad = [&](const std::string& why) { throw std::runtime_error(where + ": " + why); };
  if (!j.is_object()) bad("a leg is an object");
  PilotLeg leg;
  leg.name = j.value("name", "");
  // An absent key gives the fallback; a given number must lie in 0 to 3600, both ends included.
  auto number = [&](const char* key, double fallback) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number()) bad(std::string("\"") + key + "\" needs a number");
    const double v = j[key].get<double>();
    if (!std::isfinite(v) || v < 0 || v > 3600) bad(std::string("\"") + key + "\" out of range");
    return v;
  };
  auto text = [&](const char* key) {
    if (!j[key].is_string()) bad(std::string("\"") + key + "\" needs a text");
    return j[key].get<std::string>();
  };
  auto pair = [&](const char* key, const char* form) {
    const nlohmann::json& l = j[key];
    if (!l.is_array() || l.size() != 2 || !l[0].is_number() || !l[1].is_number())
      bad(std::string("\"") + key + "\" needs " + form);
    return Vec2(l[0].get<float>(), l[1].get<float>());
  };
  leg.keep = j.value("keep", false);
  leg.timeout = number("timeout", 20);
  if (j.contains("go")) {
    const nlohmann::json& to = j["go"];
    // Two numbers are x and z: [3, 5] becomes (3, 0, 5) with has_height false, so the 0 is not
    // taken for a height to reach.
    if (!to.is_array() || (to.size() != 2 && to.size() != 3))
      bad("\"go\" needs [x, z] or [x, y, z]");
    for (const auto& c : to)
      if (!c.is_number()) bad("\"go\" needs numbers");
    leg.kind = PilotLeg::Kind::go;
    leg.has_height = to.size() == 3;
    leg.to = leg.has_height ? Vec3(to[0].get<float>(), to[1].get<float>(), to[2].get<float>())
                            : Vec3(to[0].get<float>(), 0, to[1].get<float>());
    const std::string gait = j.contains("gait") ? text("gait") : "jog";
    if (gait == "walk") {
      leg.push = 0.45f;
    } else if (gait == "sprint") {
      leg.run = true;
    } else if (gait != "jog") {
      bad("\"gait\" is walk, jog or sprint, got \"" + gait + "\"");
    }
    leg.within = static_cast<float>(number("within", 0.4));
    leg.stop = j.value("stop", false);
    if (j.contains("subject")) leg.subject = text("subject");
  } else if (j.contains("press")) {
    leg.kind = PilotLeg::Kind::press;
    leg.button = text("press");
  } else if (j.contains("key")) {
    leg.kind = PilotLeg::Kind::key;
    leg.button = text("key");
    leg.seconds = number("for", 0.5);
  } else if (j.contains("push")) {
    leg.kind = PilotLeg::Kind::push;
    leg.look = pair("push", "[x, y]");
    leg.seconds = number("for", 0);
    // Without a state to wait for, a push of 0 seconds would end in the frame it starts.
    if (!j.contains("until") && leg.seconds <= 0) bad("\"push\" needs \"until\" or \"for\"");
  } else if (j.contains("look")) {
    leg.kind = PilotLeg::Kind::look;
    leg.look = pair("look", "[dx, dy]");
    leg.seconds = number("for", 0.5);
  } else if (j.contains("wait")) {
    leg.kind = PilotLeg::Kind::wait;
    leg.seconds = number("wait", 0);
  } else if (j.contains("until")) {
    leg.kind = PilotLeg::Kind::until;
  } else {
    bad("a leg needs one of go, press, key, look, wait, until");
  }
  if (j.contains("until")) {
    leg.watch = text("until");
    leg.test = WatchTest::parse(j, where + " \"until\"");
  }
  return leg;
}

}  // namespace

PilotInput::PilotInput(const nlohmann::json& plan, const std::string& file) : file_(file) {
  if (!plan.is_object() || !plan.contains("legs") || !plan["legs"].is_array())
    throw std::runtime_error(file + ": a plan is {\"legs\": [...]}");
  const nlohmann::json& legs = plan["legs"];
  for (size_t i = 0; i < legs.size(); ++i)
    legs_.push_back(parse_leg(legs[i], file + ": legs[" + std::to_string(i) + "]"));
}

PilotInput PilotInput::load(const std::string& path) {
  return PilotInput(ScriptedInput::read(path), path);
}

// Names the leg by next_, so the message has to be built before next_ moves to the end of the
// plan.
void PilotInput::fail(World& w, const PilotLeg& leg, const std::string& why) {
  failure_ = file_ + ": legs[" + std::to_string(next_) + "]" +
             (leg.name.empty() ? "" : " \"" + leg.name + "\"") + ": " + why + " (at " +
             std::to_string(w.time().time) + " s)";
  next_ = legs_.size();
}

void PilotInput::steer(World& w, const PilotLeg& leg) {
  GameObject* subject = w.find_path(leg.subject);
  GameObject* camera = w.main_camera();
  if (!subject || !camera) return;
  const Vec3 p = subject->transform().position();
  const Vec3 d = flat_of(leg.to - p);
  const float len = length(d);
  // On the spot there is no direction, and the division by len below would break down.
  if (len < 1e-4f) {
    stick_ = {0, 0};
    return;
  }
  const Vec3 f = normalized(flat_of(camera->transform().forward()));
  const Vec3 r = flat_right(f);
  const Vec3 dir = d / len;
  // The direction is split along the camera's right and forward, so a target straight ahead gives
  // (0, push), which is 0.45 on the vertical axis for a walk. It is worked out anew each frame, as
  // the camera may turn.
  stick_ = Vec2(dot(dir, r), dot(dir, f)) * leg.push;
  run_ = leg.run;
  // For a height of 10 the subject rises below 9.7 and sinks above 10.3. The band lies inside the
  // 0.5 that fly accepts as arrival, so neither button is needed to hold the last bit.
  up_ = leg.has_height && p.y < leg.to.y - 0.3f;
  down_ = leg.has_height && p.y > leg.to.y + 0.3f;
}

bool PilotInput::shows(World& w, const PilotLeg& leg) {
  // Resolved once per leg; sample_input drops the reader when the leg ends, or the next leg would
  // read this one's watch.
  if (!reader_) reader_ = resolve_watch(w, leg.watch);
  const nlohmann::json v = reader_();
  return leg.test.shows(v);
}

// True means that the leg is over, by success or by timeout; failure_ tells which. The state is
// tested first, so one that appears in the very frame of the timeout still counts.
bool PilotInput::waited(World& w, const PilotLeg& leg, double t) {
  if (shows(w, leg)) return true;
  if (t > leg.timeout) fail(w, leg, leg.watch + " never showed it, last " + reader_().dump());
  return t > leg.timeout;
}

bool PilotInput::fly(World& w, const PilotLeg& leg) {
  const double t = w.time().time - leg_start_;
  Input& in = w.input();
  switch (leg.kind) {
    case PilotLeg::Kind::go: {
      GameObject* subject = w.find_path(leg.subject);
      if (!subject) {
        fail(w, leg, "no object " + leg.subject + " to steer");
        return true;
      }
      const Vec3 p = subject->transform().position();
      const bool there_flat = length(flat_of(leg.to - p)) <= leg.within;
      const bool there_high = !leg.has_height || std::abs(p.y - leg.to.y) <= 0.5f;
      // With a watch the state alone ends the leg, wherever the subject is. The stick stays pushed
      // unless the leg asks to stop, so that one leg runs into the next without a halt.
      if (leg.watch.empty() ? there_flat && there_high : shows(w, leg)) {
        up_ = down_ = false;
        if (leg.stop) {
          stick_ = {0, 0};
          run_ = false;
        }
        return true;
      }
      if (t > leg.timeout) {
        char at[96];
        std::snprintf(at, sizeof at,
                      "did not reach (%.2f, %.2f) in %.0f s, stuck at (%.2f, %.2f, %.2f)", leg.to.x,
                      leg.to.z, leg.timeout, p.x, p.y, p.z);
        fail(w, leg,
             leg.watch.empty() ? at : std::string(at) + " before " + leg.watch + " showed it");
        return true;
      }
      steer(w, leg);
      return false;
    }
    case PilotLeg::Kind::push:
      stick_ = leg.look;
      run_ = false;
      return leg.watch.empty() ? t >= leg.seconds : waited(w, leg, t);
    case PilotLeg::Kind::press:
      in.press_virtual_button(leg.button);
      return true;
    case PilotLeg::Kind::key:
      // The call that ends the leg also releases the key: with 0.5 s it is down while t is below
      // 0.5 and goes up in the first frame at or past it.
      in.set_key(leg.button, t < leg.seconds);
      return t >= leg.seconds;
    case PilotLeg::Kind::look:
      in.add_mouse_delta(leg.look);
      // Counts the present frame in, since its turn has just been fed: 0.5 s at 1/60 s makes about
      // 30 turns, not one more.
      return t + w.time().unscaled_delta_time >= leg.seconds;
    case PilotLeg::Kind::wait:
      if (!leg.keep) {
        stick_ = {0, 0};
        run_ = false;
      }
      return t >= leg.seconds;
    case PilotLeg::Kind::until: {
      if (!leg.keep) {
        stick_ = {0, 0};
        run_ = false;
      }
      return waited(w, leg, t);
    }
  }
  return true;
}

void PilotInput::sample_input(World& w) {
  Input& in = w.input();
  // Legs that end at once (a press, an arrival) hand over to the next in the same frame.
  while (next_ < legs_.size()) {
    const PilotLeg& leg = legs_[next_];
    if (leg_start_ < 0) leg_start_ = w.time().time;
    if (!fly(w, leg)) break;
    // fail has already put next_ at the end, and another step would carry it past legs_.size().
    if (!failure_.empty()) break;
    ++next_;
    leg_start_ = -1;
    reader_ = nullptr;
    // A press or a key's release gets a frame to itself; otherwise two press legs in a row would
    // fall into the same frame.
    if (leg.kind == PilotLeg::Kind::press || leg.kind == PilotLeg::Kind::key) break;
  }
  // Fed only when changed, in steps of 1/32, so that a recording of the flight stays small.
  const Vec2 stick(std::round(stick_.x * 32) / 32, std::round(stick_.y * 32) / 32);
  // A walk straight ahead, 0.45, becomes 14/32 = 0.4375. This part also runs once the legs are
  // done, so what the last one set still reaches the input.
  if (stick.x != fed_stick_.x) in.set_virtual_axis("Horizontal", stick.x);
  if (stick.y != fed_stick_.y) in.set_virtual_axis("Vertical", stick.y);
  if (run_ != fed_run_) in.set_virtual_button("Run", run_);
  if (up_ != fed_up_) in.set_virtual_button("Drone-Up", up_);
  if (down_ != fed_down_) in.set_virtual_button("Drone-Down", down_);
  fed_stick_ = stick;
  fed_run_ = run_;
  fed_up_ = up_;
  fed_down_ = down_;
}

}  // namespace fr

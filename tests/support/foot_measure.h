// Measures how the runner's feet meet the ground: the player template on a flat floor, played at
// a fixed frame time with a scripted stick, its two foot parts traced every frame. A foot is on
// the ground while the lowest point of its sole is within 3 cm of the floor; what it slides
// then, how deep it sinks, and how far it glides through a start or a stop are what a player sees
// as skating. Shared by the feet tests and the feet benchmark.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/leg_layout.h"
#include "engine/runtime/runtime.h"
#include "engine/scene_io/scene_loader.h"
#include "game/game_types.h"
#include "platform/world.h"

namespace fr::feet {

inline constexpr float kOnGround = 0.03f;  // a sole this close to the floor is on it

// What the stick does: forward input, run held, a turn of the stick's direction in degrees
// (0 straight on) and a press of Jump, from time `at` in seconds.
struct StickStep {
  float at = 0;
  float forward = 0;
  bool run = false;
  float turn = 0;
  bool jump = false;
};

struct FootFigures {
  float worst_slide = 0;  // the most one contact slid, metres (horizontal path while on the ground)
  float mean_slide = 0;   // over the contacts counted
  int contacts = 0;
  float deepest = 0;        // the lowest a sole corner went below the floor, metres (0: never)
  float highest_swing = 0;  // the highest a sole rose between contacts, metres
};

// The sole of a foot: its four corners in the foot bone's own space (the ankle), 10 cm wide,
// from the heel to the toe, the ankle's height above the ground at rest.
inline const Vec3* sole_corners() {
  using namespace anim::legs;
  static const Vec3 c[4] = {{-0.05f, -kSole, -kHeel},
                            {0.05f, -kSole, -kHeel},
                            {-0.05f, -kSole, kToe},
                            {0.05f, -kSole, kToe}};
  return c;
}

inline Vec3 apply(const Mat4& m, Vec3 p) {
  return Vec3(m * Vec4(p, 1));
}

// Feeds the stick inside the frame's input step, as a device would.
struct StickFeeder : Service {
  StickStep now;
  bool jump = false;  // press Jump in the next frame
  void sample_input(World& w) override {
    const float turn = now.turn * kPi / 180.0f;
    w.input().set_virtual_axis("Horizontal", now.forward * std::sin(turn));
    w.input().set_virtual_axis("Vertical", now.forward * std::cos(turn));
    w.input().set_virtual_button("Run", now.run);
    if (jump) w.input().press_virtual_button("Jump");
    jump = false;
  }
};

class FootRun {
 public:
  // dt: the frame time; the player stands at the origin facing +Z on a floor whose top is y = 0,
  // or on a ledge that high whose edge is 1.5 m ahead.
  explicit FootRun(float dt, float ledge = 0) : dt_(dt) {
    register_game_types();
    RuntimeOptions o;
    o.headless = true;
    o.data_dir = "-";
    world_ = make_world(o);
    world_->app().skip_intro = true;
    auto feeder = std::make_unique<StickFeeder>();
    feeder_ = feeder.get();
    world_->add_service(std::move(feeder));
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
      {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "scale": [400, 1, 400],
       "components": [{"type": "BoxCollider"}]},
      {"name": "Cam", "tag": "MainCamera", "position": [0, 4, -8]},
      {"template": "templates/player.json", "name": "Player", "position": [0, 0.02, 0],
       "overrides": {"PlayerController.ground": "Ground"}}]})");
    if (ledge > 0) {
      scene["objects"].push_back({{"name", "Ledge"},
                                  {"layer", "Ground"},
                                  {"position", {0, ledge / 2, -4.5f}},
                                  {"scale", {6, ledge, 12}},
                                  {"components", {{{"type", "BoxCollider"}}}}});
      scene["objects"][2]["position"] = {0, ledge + 0.02f, 0};
    }
    load_scene_json(*world_, scene, "feet.json");
    player_ = world_->find("Player");
    for (const char* path : {"Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot",
                             "Hips/RightUpperLeg/RightLowerLeg/RightFoot"}) {
      feet_.push_back(player_->transform().find(path));
    }
  }

  World& world() { return *world_; }
  GameObject& player() { return *player_; }

  // Plays the script for `seconds`; the feet are traced from `measure_from` seconds on.
  FootFigures play(const std::vector<StickStep>& script, float seconds, float measure_from) {
    FootFigures f;
    struct Contact {
      bool on = false;
      float slid = 0;
    } contact[2];
    float total = 0;
    size_t last_step = 0;
    const int frames = static_cast<int>(std::lround(seconds / dt_));
    for (int i = 0; i < frames; ++i) {
      const float t = static_cast<float>(i) * dt_;
      StickStep now;
      size_t step = 0;
      for (size_t k = 0; k < script.size(); ++k) {
        if (script[k].at <= t) now = script[k], step = k + 1;
      }
      if (step != last_step && now.jump) feeder_->jump = true;
      last_step = step;
      feeder_->now = now;
      world_->step(dt_);
      if (t < measure_from) {
        for (size_t k = 0; k < 2; ++k)
          last_[k] = feet_[k]->local_to_world();
        continue;
      }
      for (size_t k = 0; k < 2; ++k) {
        const Mat4 now_m = feet_[k]->local_to_world();
        // The lowest point of the sole, and the same point of the foot a frame before: how
        // fast the part of the foot that touches the ground moves over it.
        float low = 1e9f;
        for (int c = 0; c < 4; ++c)
          low = std::min(low, apply(now_m, sole_corners()[c]).y);
        Vec3 touching(0);
        int n = 0;
        for (int c = 0; c < 4; ++c) {
          if (apply(now_m, sole_corners()[c]).y <= low + 0.003f) touching += sole_corners()[c], ++n;
        }
        touching /= static_cast<float>(n);
        const Vec3 here = apply(now_m, touching);
        const Vec3 before = apply(last_[k], touching);
        last_[k] = now_m;
        f.deepest = std::max(f.deepest, -low);
        Contact& on = contact[k];
        if (low <= kOnGround) {
          if (on.on) {
            on.slid += std::hypot(here.x - before.x, here.z - before.z);
          } else {
            on = Contact{true, 0};
          }
        } else {
          if (on.on) {
            f.worst_slide = std::max(f.worst_slide, on.slid);
            total += on.slid;
            ++f.contacts;
            on.on = false;
          }
          f.highest_swing = std::max(f.highest_swing, low);
        }
      }
    }
    for (Contact& on : contact) {
      if (!on.on) continue;
      f.worst_slide = std::max(f.worst_slide, on.slid);
      total += on.slid;
      ++f.contacts;
    }
    f.mean_slide = f.contacts ? total / static_cast<float>(f.contacts) : 0;
    return f;
  }

 private:
  float dt_;
  std::unique_ptr<World> world_;
  StickFeeder* feeder_ = nullptr;
  GameObject* player_ = nullptr;
  std::vector<Transform*> feet_;
  Mat4 last_[2] = {Mat4(1.0f), Mat4(1.0f)};
};

// The gaits and moves measured: a name, the script and how long it plays; the feet are measured
// over the last `measure` seconds.
struct FootCase {
  const char* name;
  std::vector<StickStep> script;
  float seconds;
  float measure;
  float ledge = 0;  // metres: starting on a ledge to drop from
};

inline std::vector<FootCase> foot_cases() {
  return {
      {"walk", {{0, 0.4f}}, 6, 3},
      {"jog", {{0, 1}}, 6, 3},
      {"sprint", {{0, 1, true}}, 6, 3},
      {"start to walk", {{0, 0}, {2, 0.4f}}, 3.5f, 1.6f},
      {"start to jog", {{0, 0}, {2, 1}}, 3.5f, 1.6f},
      {"stop from walk", {{0, 0.4f}, {3, 0}}, 5, 2.1f},
      {"stop from jog", {{0, 1}, {3, 0}}, 5, 2.1f},
      {"stop from sprint", {{0, 1, true}, {3, 0}}, 5, 2.1f},
      {"turn 90 jogging", {{0, 1}, {3, 1, false, 90}}, 5, 2.1f},
      {"turn 90 walking", {{0, 0.4f}, {3, 0.4f, false, 90}}, 5, 2.1f},
      {"turn 90 sprinting", {{0, 1, true}, {3, 1, true, 90}}, 5, 2.1f},
      {"turn 180 jogging", {{0, 1}, {3, 1, false, 180}}, 5.5f, 2.6f},
      {"turn 180 standing", {{0, 0}, {2, 0.3f, false, 180}}, 4.5f, 2.6f},
  };
}

// Landings: the feet from the jump or drop on until the run goes on (or the figure stands).
inline std::vector<FootCase> landing_cases() {
  return {
      {"jump standing", {{0, 0}, {2, 0, false, 0, true}}, 4, 2},
      {"jump jogging", {{0, 1}, {3, 1, false, 0, true}}, 5.5f, 2.5f},
      {"jump sprinting", {{0, 1, true}, {3, 1, true, 0, true}}, 5.5f, 2.5f},
      {"drop 1 m jogging", {{0, 1}}, 4, 3.5f, 1},
      {"drop 2 m sprinting", {{0, 1, true}}, 4, 3.5f, 2},
  };
}

}  // namespace fr::feet

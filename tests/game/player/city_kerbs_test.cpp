// The city as it ships, in the test world: the runner comes from the street into each of the
// three kerbs (lower than its step offset) at every pace the stick gives, straight on and at an
// angle, at points along the kerb, and must end up on the pavement behind it. The stick is held
// towards a fixed way over the ground, whichever way the camera following the runner looks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/game_types.h"
#include "game/player/player_controller.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "tests/game/city_run.h"
#include "tests/support/test_world.h"

namespace game {
namespace {

struct KerbBox {
  fr::Vec3 min, max;
};

// An unrotated box of the city by name (its scale is its size), searched through the groups.
bool FindKerb(const nlohmann::json& objects, const std::string& name, KerbBox& out) {
  for (const nlohmann::json& o : objects) {
    if (o.value("name", "") == name) {
      const fr::Vec3 c = test::Position(o["position"]), half = test::Position(o["scale"]) * 0.5f;
      out = {c - half, c + half};
      return true;
    }
    if (o.contains("children") && FindKerb(o["children"], name, out)) return true;
  }
  return false;
}

struct Pace {
  const char* name;
  float stick;
  bool run;
  float runUp;  // metres of street before the kerb, enough to reach the pace
};
const Pace kPaces[] = {{"walk 0.3", 0.3f, false, 1.2f},
                       {"walk 0.5", 0.5f, false, 1.2f},
                       {"jog", 1, false, 2},
                       {"sprint", 1, true, 4.5f}};
// From straight on, degrees.
const float kApproaches[] = {0, 35, -35};

struct KerbSide {
  const char* name;
  fr::Vec3 onto;             // from the street over the kerb onto the pavement
  std::vector<float> along;  // points along the kerb, its other flat coordinate
};

class CityKerbs : public ::testing::Test {
 protected:
  void SetUp() override {
    fr::register_game_types();
    city = test::ShippedCity();
    fr::load_scene_json(*w, city, "city.json");
    player = w->find("Player");
    ASSERT_NE(player, nullptr);
    pc = player->get_component<PlayerController>();
    mover = player->get_component<fr::CharacterController>();
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(mover, nullptr);
  }
  void TearDown() override { w.feed_every_frame({}); }

  // The stick held towards way (flat, unit) at the given strength, against the camera's view.
  void Hold(fr::Vec3 way, float strength, bool run) {
    w.feed_every_frame([this, way, strength, run](fr::Input& in) {
      const fr::GameObject* camera = w->main_camera();
      const fr::Vec3 f =
          camera ? fr::normalized(fr::flat(camera->transform().forward())) : fr::vec3::forward;
      const fr::Vec3 r = fr::flat_right(f);
      in.set_virtual_axis("Horizontal", fr::dot(way, r) * strength);
      in.set_virtual_axis("Vertical", fr::dot(way, f) * strength);
      in.set_virtual_button("Run", run);
    });
  }

  // Every pace and approach at every point along the kerb: the runner ends on the pavement, its
  // feet on it, and never sinks below the street or rises above the kerb on the way.
  void CrossEverywhere(const KerbSide& side) {
    KerbBox kerb;
    ASSERT_TRUE(FindKerb(city["objects"], side.name, kerb));
    const fr::Vec3 onto = side.onto;
    const fr::Vec3 across = fr::flat_right(onto);
    const fr::Vec3 lateral(std::abs(across.x), 0, std::abs(across.z));  // the along axis
    // How far a point lies past the kerb's street face, along onto.
    const float face = fr::dot(onto.x + onto.z > 0 ? kerb.min : kerb.max, onto);
    const float depth = std::abs(fr::dot(kerb.max - kerb.min, onto));
    const float pavement = 0.15f;  // the pavements' top, a centimetre under the kerb's
    const float radius = mover->radius();
    int phase = 0;
    for (const Pace& pace : kPaces) {
      for (float degrees : kApproaches) {
        for (float along : side.along) {
          SCOPED_TRACE(testing::Message() << side.name << " at " << along << ", " << pace.name
                                          << ", " << degrees << " degrees");
          const float a = degrees * fr::kDeg2Rad;
          const fr::Vec3 way = onto * std::cos(a) + across * std::sin(a);
          // The point of the kerb's face it heads for; the run-up a little longer each case, so
          // the runner meets the kerb at every point of its stride.
          const fr::Vec3 target = onto * face + lateral * along;
          const float runUp = pace.runUp + 0.037f * static_cast<float>(phase++ % 9);
          const fr::Vec3 start = target - way * (runUp / std::cos(a));
          w.feed_every_frame({});
          w->input().set_virtual_axis("Horizontal", 0);
          w->input().set_virtual_axis("Vertical", 0);
          w->input().set_virtual_button("Run", false);
          player->transform().set_position({start.x, 0, start.z});
          player->transform().set_rotation(fr::look_rotation(way));
          w.run_for(0.5f);  // at rest, as from a standing start
          Hold(way, pace.stick, pace.run);
          const float goal = face + depth + radius + 0.1f;  // wholly past the kerb
          float lowest = 1e9f, highest = -1e9f, furthest = -1e9f;
          bool crossed = false;
          for (int f = 0; f < 240 && !crossed; ++f) {
            w.step();
            const fr::Vec3 p = player->transform().position();
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
            furthest = std::max(furthest, fr::dot(p, onto));
            crossed = fr::dot(p, onto) > goal;
          }
          const fr::Vec3 p = player->transform().position();
          EXPECT_TRUE(crossed) << "stopped " << goal - fr::dot(p, onto)
                               << " m short of the pavement, feet at " << p.y << " (furthest "
                               << furthest - face << " m past the face)";
          if (!crossed) continue;
          w.run_for(0.2f);
          EXPECT_NEAR(player->transform().position().y, pavement, 0.02f) << "feet off the pavement";
          EXPECT_TRUE(mover->grounded());
          EXPECT_GT(lowest, -0.03f) << "sank into the street";
          EXPECT_LT(highest, kerb.max.y + 0.03f) << "rose above the kerb";
        }
      }
    }
  }

  fr::test::TestWorld w;
  nlohmann::json city;
  fr::GameObject* player = nullptr;
  PlayerController* pc = nullptr;
  fr::CharacterController* mover = nullptr;
};

// The north kerb along the street's north side; points clear of the lamps, bins and the sign on
// the pavement behind it and of the vault barrier in the street.
TEST_F(CityKerbs, StepsOntoTheNorthPavementFromTheStreet) {
  CrossEverywhere({"Kerb_North", {0, 0, 1}, {-20, -1, 5}});
}

// Points whose run-ups pass clear of the square's bench and low walls.
TEST_F(CityKerbs, StepsOntoTheWestPavementFromTheSquare) {
  CrossEverywhere({"Kerb_West", {-1, 0, 0}, {-10, 8}});
}

// Clear of the drop deck's ramp and of the lamp, bin, sign and bench at the south kerb.
TEST_F(CityKerbs, StepsOntoTheSouthPavementFromTheStreet) {
  CrossEverywhere({"Kerb_South", {0, 0, -1}, {7, 25, 29}});
}

}  // namespace
}  // namespace game

// Ladders: the mount volume, mounting and the alignment onto the mount pose, the climb, the bottom
// dismount and the top dismount, with the game's ladder template against a 4 m wall.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene_io/scene_loader.h"
#include "game/player/ladder_info.h"
#include "game/player/trigger_info.h"
#include "platform/input.h"
#include "tests/game/player/player_world.h"

namespace game {
namespace {

using test::level_box;
using test::PlayerWorld;
using State = ParkourInfo::ParkourState;

using fr::test::kDt;
constexpr float kWallZ = 2;  // the wall's face; the ladder stands against it
// The top of the wall box. The top dismount has to leave the player's feet within 0.03 m of this
// height.
constexpr float kRoof = 4;

// How often each state has started being entered, by name.
std::map<std::string, int>& Entries() {
  // The hooks are created by name from the controller's JSON and hold no link to a world, so they
  // count into one map shared by the whole process. Counts would carry over from one world to the
  // next if LadderWorld did not clear it.
  static std::map<std::string, int> entries;
  return entries;
}

struct EntryCounter : fr::StateHook {
  void on_state_enter(fr::Animator&, const fr::AnimatorStateInfo& state, int) override {
    ++Entries()[std::string(state.name)];
  }
};

// Scene objects as JSON, joined by commas. The ladder's z of 2 is written out here and has to
// follow kWallZ. Zone and LooseMount are single trigger boxes far from the ladder: Zone is centred
// on (6, 1, -6) with size 2, so it covers x 5 to 7 and z -7 to -5, and a player started at (6, 0,
// -6) stands inside it.
std::string Level() {
  return level_box("Ground", {-10, -0.2f, -10}, {10, 0, 10}, "Ground") + "," +
         level_box("Wall", {-3, 0, kWallZ}, {3, kRoof, 5}) + "," +
         R"({"template": "templates/ladder.json", "name": "Ladder", "position": [0, 0, 2]},)" +
         R"({"name": "Zone", "layer": "Ignore Raycast", "position": [6, 1, -6], "components": [)"
         R"({"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}, {"type": "TriggerInfo"}]},)"
         R"({"name": "LooseMount", "layer": "Ignore Raycast", "position": [-6, 1, -6], )"
         R"("components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},)"
         R"( {"type": "TriggerInfo", "ForLadderPurpose": true}]})";
}

// The ladder level, with the player's controller counting the entries of its ladder states.
struct LadderWorld : PlayerWorld {
  LadderInfo* ladder = nullptr;
  TriggerInfo* down = nullptr;
  TriggerInfo* middle = nullptr;
  TriggerInfo* up = nullptr;
  fr::Transform* pose = nullptr;

  // The base class builds the level first, so the lookups by path find the ladder's children. The
  // shipped controller is then replaced by a counting copy.
  explicit LadderWorld(fr::Vec3 start) : PlayerWorld(Level(), start) {
    ladder = w->find_path("Ladder")->get_component<LadderInfo>();
    down = w->find_path("Ladder/DownTrigger")->get_component<TriggerInfo>();
    middle = w->find_path("Ladder/MiddleTrigger")->get_component<TriggerInfo>();
    up = w->find_path("Ladder/UpTrigger")->get_component<TriggerInfo>();
    pose = &w->find_path("Ladder/MountPose")->transform();

    // The controller is edited as JSON and loaded under a name of its own. Indexing "hooks"
    // creates the entry where a state has none, and push_back turns that null into an array, so
    // states with and without hooks are both handled.
    nlohmann::json c = fr::read_json_file(w->asset_root + "/anim/player.json");
    for (nlohmann::json& layer : c["layers"]) {
      for (nlohmann::json& s : layer["states"]) {
        if (s["name"].get<std::string>().starts_with("Ladder")) {
          s["hooks"].push_back({{"type", "EntryCounter"}});
        }
      }
    }
    w->animation().register_hook<EntryCounter>("EntryCounter");
    anim->set_controller(&w->animation().load_controller("anim/player_counted.json", c.dump()));
    // Cleared last, so a test starts from zero whatever an earlier world, or putting the
    // controller in place, has counted.
    Entries().clear();
  }

  // A state that was never entered gets a new zero entry from the map, so asking for it is valid
  // and gives 0.
  int Entered(const std::string& state) { return Entries()[state]; }
  std::string Current() const { return std::string(anim->current_state(1).name); }
  std::string Next() const { return std::string(anim->next_state(1).name); }
  float Vertical() { return w->input().axis("Vertical"); }

  // In the ladder's climbing state at an offset from the mount pose, facing the ladder, climbing
  // in place unless rootMotion. The state comes first, so that locomotion never sees the drop.
  void Hang(fr::Vec3 offset, bool rootMotion = false) {
    anim->play("Ladder_Climb", 1);
    step(2);
    // A failed ASSERT returns from Hang alone; the calling test goes on, with the player not yet
    // moved to the ladder.
    ASSERT_TRUE(pc->isLadder);
    anim->set_apply_root_motion(rootMotion);
    player->transform().set_pose(pose->position() + offset, pose->rotation());
    // One more frame, so that the ground probe and the volumes have seen the new pose before the
    // test reads them.
    step();
  }
};

struct MountCase {
  const char* what;
  float stick;
  bool grounded;
  bool mounts;
};

// The limit is strict: a stick of 0.5 leaves the player standing, 0.51 mounts. In the second case
// the stick is at full, so being in the air is the one thing that prevents the mount.
TEST(Ladder, MountsOnlyWithTheStickAboveHalfOnTheGround) {
  const MountCase cases[] = {
      {"stick at exactly one half", 0.5f, true, false},
      {"in the air", 1, false, false},
      {"stick just above one half", 0.51f, true, true},
  };
  for (const MountCase& c : cases) {
    SCOPED_TRACE(c.what);
    LadderWorld l({0, 0, 1.3f});
    l.step(3);
    ASSERT_TRUE(l.pc->canLadder) << "standing in the mount volume";
    EXPECT_EQ(l.pc->lastLadder.get(), l.ladder);
    if (!c.grounded) {
      // The detector is disabled before its flag is written; left running, it would find the
      // ground under the player and set the flag again.
      l.groundD->set_enabled(false);
      l.groundD->isGrounded = false;
    }
    l.stick(0, c.stick);
    l.step(40);
    ASSERT_FLOAT_EQ(l.Vertical(), c.stick);
    // The stick stays held for all 40 frames, so a count of 1 also shows that holding it does not
    // start the mount again.
    EXPECT_EQ(l.Entered("Ladder_Start"), c.mounts ? 1 : 0);
    // Mounting uses up canLadder, while a refused mount leaves it set because the player still
    // stands in the volume.
    EXPECT_EQ(l.pc->canLadder, !c.mounts);
    EXPECT_EQ(l.pc->isLadder, c.mounts);
    if (!c.mounts) {
      EXPECT_EQ(l.Current(), "Null");
      EXPECT_EQ(l.anim->get_float("ladder"), 0) << "no climb input off the ladder";
    }
  }
}

// The player starts off to the side and turned, so both position and rotation have something to
// ease. Position, rotation and state are recorded each frame, and each frame is checked against
// the one before it.
TEST(Ladder, OneMountEasesThePlayerOntoTheMountPoseAndSnapsItThereOnce) {
  LadderWorld l({0.35f, 0, 1.25f});
  l.player->transform().set_euler_angles({0, 50, 0});
  l.step(3);
  ASSERT_TRUE(l.pc->canLadder);
  l.stick(0, 1);
  // Stops on the frame that clears canLadder, which is when the mount is issued; the next state
  // must then be Ladder_Start.
  for (int i = 0; i < 60 && l.pc->canLadder; ++i)
    l.step();
  ASSERT_EQ(l.Next(), "Ladder_Start");
  // Turned away from the ladder, with the stick back at rest: the climb then stands still and
  // shows the alignment and the snap alone.
  l.player->transform().set_euler_angles({0, 60, 0});
  l.stick(0, 0);

  std::vector<std::string> current{l.Current()};
  std::vector<fr::Vec3> position{l.position()};
  std::vector<fr::Quat> rotation{l.player->transform().rotation()};
  int eased = 0, snapped = -1;
  for (int i = 1; i < 90; ++i) {
    l.step();
    EXPECT_FALSE(l.pc->canLadder) << "frame " << i;
    current.push_back(l.Current());
    position.push_back(l.position());
    rotation.push_back(l.player->transform().rotation());
    // The ladder acts on the state the previous animation update left; the first such frame
    // still carries the last locomotion step.
    if (current[i - 1] == "Ladder_Start" && i >= 2 && current[i - 2] == "Ladder_Start") {
      // Position closes in at a constant 12 m/s, so each frame takes 12 * kDt metres off the
      // distance. The max covers the last step, where less than that is left and the player stops
      // on the pose.
      const float before = fr::distance(position[i - 1], l.pose->position());
      EXPECT_NEAR(fr::distance(position[i], l.pose->position()), std::max(before - 12 * kDt, 0.0f),
                  1e-4f)
          << "frame " << i;
      // Rotation turns by a fixed share, 7 * kDt, of what is left each frame. It comes ever closer
      // without arriving, which is why the snap at the end of the mount is needed.
      const fr::Quat expected = fr::qlerp(rotation[i - 1], l.pose->rotation(), 7 * kDt);
      EXPECT_LT(fr::angle(rotation[i], expected), 0.01f) << "frame " << i;
      // Counted because the checks above run only under a condition; without a minimum the test
      // could pass with no easing frame seen.
      ++eased;
    } else if (snapped < 0 && i >= 2 && current[i - 2] == "Ladder_Start") {
      // The first frame after easing ends: the state two frames back was still the mount, the one
      // a frame back no longer is. Position and rotation must now equal the pose.
      snapped = i;
      EXPECT_LT(fr::distance(position[i], l.pose->position()), 1e-5f);
      EXPECT_LT(fr::angle(rotation[i], l.pose->rotation()), 1e-3f);
    }
  }
  EXPECT_GT(eased, 30) << "eased for the whole mount";
  EXPECT_GT(snapped, 0);
  EXPECT_LT(fr::angle(rotation[snapped - 1], l.pose->rotation()), 1.0f) << "almost there";
  EXPECT_GT(fr::angle(rotation[snapped - 1], l.pose->rotation()), 1e-3f) << "but not quite";
  EXPECT_EQ(l.Entered("Ladder_Start"), 1);
  EXPECT_EQ(l.Current(), "Ladder_Climb");
  EXPECT_TRUE(l.pc->isLadder);
}

// Each case leaves out something the alignment needs: the first is in the climb state instead of
// the mount, the second plays the mount but stands far from the bottom volume.
TEST(Ladder, WithoutAMountInTheBottomVolumeTheLadderNeverMovesThePlayer) {
  struct Case {
    const char* state;
    fr::Vec3 at;
  };
  const Case cases[] = {{"Ladder_Climb", {0.3f, 2, 1.4f}}, {"Ladder_Start", {2.5f, 0, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    LadderWorld l({0, 0, -3});
    // Hanging first puts the player in a ladder state with root motion off, so neither locomotion
    // nor the animation moves it and any shift would come from the ladder.
    l.Hang({0, 2, 0});
    l.anim->play(c.state, 1);
    l.player->transform().set_position(c.at);
    l.step(20);
    EXPECT_LT(fr::distance(l.position(), c.at), 1e-5f);
  }
}

TEST(Ladder, LeavingTheMountVolumeClearsCanLadderAndParkourWorksAtOnce) {
  LadderWorld l({0, 0, 1.3f});
  l.step(3);
  ASSERT_TRUE(l.pc->canLadder);
  // The same call is made again below with the same arguments. Only the player's place, and with
  // it canLadder, differs between the two.
  l.pc->DoParkour({0, 1, kWallZ}, {0, 0, -1}, State::climb);
  EXPECT_EQ(l.pcState<State>("pStateTemp"), State::none) << "no parkour beside a ladder";

  l.player->transform().set_position({0, 0, -2});
  l.step(2);
  EXPECT_FALSE(l.pc->canLadder);
  EXPECT_FALSE(l.down->Triggered);
  EXPECT_EQ(l.pc->lastLadder.get(), l.ladder) << "the last ladder is kept";
  l.pc->DoParkour({0, 1, kWallZ}, {0, 0, -1}, State::climb);
  EXPECT_EQ(l.pcState<State>("pStateTemp"), State::climb);
}

struct DownCase {
  float height;
  float stick;
  bool dismounts;
};

// The threshold is strict: at 0.35 m the player keeps climbing down, at 0.34 m it dismounts. Below
// it any downward stick is enough, as -0.1 shows, but a stick at rest is not.
TEST(Ladder, PushingDownDismountsOnceBelowTheThresholdAndClimbsDownAboveIt) {
  const DownCase cases[] = {
      {0.36f, -1, false}, {0.35f, -1, false},  {0.34f, -1, true},
      {0.1f, 0, false},   {0.1f, -0.1f, true},
  };
  for (const DownCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << ", stick " << c.stick);
    LadderWorld l({0, 0, -3});
    l.Hang({0, c.height, 0});
    // The ground probe's hit lies a hair off the surface: nudged until it reads the height.
    for (int i = 0; i < 4 && l.pc->currentHeight != c.height; ++i) {
      l.player->transform().translate({0, c.height - l.pc->currentHeight, 0}, true);
      l.step();
    }
    ASSERT_EQ(l.pc->currentHeight, c.height);
    // Root motion is off after Hang, so pushing down does not lower the player, and the cases
    // above the threshold stay above it for all 25 frames.
    l.stick(0, c.stick);
    int issued = -1;
    for (int i = 0; i < 25; ++i) {
      l.step();
      // isLadder drops on the one frame that issues the dismount and is set again from the next,
      // so code that reads it must expect this gap.
      if (issued < 0 && l.Next() == "Ladder_Exit") {
        issued = i;
        EXPECT_FALSE(l.pc->isLadder) << "cleared as the dismount starts";
      } else if (issued >= 0) {
        EXPECT_TRUE(l.pc->isLadder) << "the dismount is tagged \"Ladder\" too; frame " << i;
      }
    }
    EXPECT_EQ(l.Entered("Ladder_Exit"), c.dismounts ? 1 : 0);
    if (!c.dismounts) {
      EXPECT_EQ(l.Current(), "Ladder_Climb");
      EXPECT_TRUE(l.pc->isLadder);
      EXPECT_FLOAT_EQ(l.anim->get_float("ladder"), l.Vertical());
      if (c.stick < 0) {
        EXPECT_LT(l.anim->current_state(1).speed, 0) << "climbing down";
      }
    }
  }
}

struct TopCase {
  const char* what;
  bool onLadder, middle, controllable, ends;
  bool mounting = false;  // in the mount state inside the bottom volume
};

// The dismount needs the middle flag, the top flag and a ladder state together; cases two and
// three each take one away. The controllable flag plays no part, as the fourth case ends all the
// same.
TEST(Ladder, TheTopDismountNeedsTheMiddleAndTopVolumesAndALadderState) {
  const TopCase cases[] = {
      {"all three", true, true, true, true},
      {"outside the middle volume", true, false, true, false},
      {"off the ladder", false, true, true, false},
      {"not controllable", true, true, false, true},
      // The top is checked before the mount clears the top flag.
      {"mounting inside the bottom volume too", true, true, true, true, true},
  };
  for (const TopCase& c : cases) {
    SCOPED_TRACE(c.what);
    LadderWorld l({0, 0, -3});
    // Far from the volumes, which hear nothing, so only the flags set here count.
    for (TriggerInfo* t : {l.down, l.middle, l.up})
      t->set_enabled(false);
    if (c.onLadder) l.Hang({5, 0, -5});
    if (c.mounting) {
      l.anim->play("Ladder_Start", 1);
      l.step();
      ASSERT_EQ(l.Current(), "Ladder_Start");
      // Mounting inside the bottom volume is the situation that clears the top flag. The dismount
      // is still expected, which fixes the order of the two checks.
      l.down->Triggered = true;
    }
    l.pc->controlable = c.controllable;
    l.middle->Triggered = c.middle;
    l.up->Triggered = true;
    l.step(10);
    // The middle flag stays set for all ten frames, yet the dismount is entered once, because it
    // spends the top flag.
    EXPECT_EQ(l.Entered("Ladder_End"), c.ends ? 1 : 0);
    EXPECT_EQ(l.up->Triggered, !c.ends) << "the top flag is spent by the dismount only";
    EXPECT_EQ(l.ladder->ladderIsInUse, l.middle->Triggered);
    EXPECT_EQ(l.mover->enabled(), !c.ends);
  }
}

// At triple speed the dismount's animation is over before the mover's second is.
TEST(Ladder, ClimbingToTheTopDismountsOnceOntoTheRoof) {
  // The mover comes back at the later of two moments: one second after it went off, or the end of
  // the dismount's animation. At triple speed the second decides, so only that case has an upper
  // bound.
  for (float speed : {1.0f, 3.0f}) {
    SCOPED_TRACE(testing::Message() << "animation speed " << speed);
    LadderWorld l({0, 0, -3});
    l.anim->set_speed(speed);
    l.Hang({0, 2.5f, 0}, true);
    l.stick(0, 1);
    int off = -1, on = -1;
    std::vector<std::string> tags;
    for (int i = 0; i < 240; ++i) {
      l.step();
      tags.emplace_back(l.anim->current_state(1).tag);
      if (off < 0 && !l.mover->enabled()) {
        off = i;
        l.stick(0, 0);  // so the player stays where the dismount leaves it
        EXPECT_EQ(l.Next(), "Ladder_End");
        EXPECT_FALSE(l.up->Triggered);
      }
      if (off >= 0 && on < 0) {
        if (l.mover->enabled()) {
          on = i;
          EXPECT_GE((on - off) * kDt, 1 - 1e-4f) << "held off for a second at least";
          // Looks at the previous frame's tag, since the ladder acts on the state that the last
          // animation update left.
          EXPECT_NE(tags[i - 1], "Ladder_End") << "on again once the dismount is over";
          if (speed > 1) {
            EXPECT_LE((on - off) * kDt, 1 + 1.5f * kDt) << "and the second";
          }
        } else {
          // Every volume forgets the player while the mover is off.
          EXPECT_FALSE(l.down->Triggered || l.middle->Triggered || l.up->Triggered)
              << "frame " << i;
          // Past the second, with one and a half frames of slack, only a dismount that is still
          // playing may keep the mover off.
          if ((i - off) * kDt > 1 + 1.5f * kDt) {
            EXPECT_EQ(tags[i - 1], "Ladder_End") << "frame " << i;
          }
        }
      }
    }
    ASSERT_GE(off, 0) << "no top dismount";
    ASSERT_GT(on, off) << "the mover never came back";
    EXPECT_EQ(l.Entered("Ladder_End"), 1);
    EXPECT_FALSE(l.pc->isLadder);
    EXPECT_EQ(l.Current(), "Null");
    EXPECT_NEAR(l.position().y, kRoof, 0.03f) << "standing on the roof";
    EXPECT_GT(l.position().z, kWallZ + 0.3f) << "clear of its edge";
    EXPECT_TRUE(l.groundD->isGrounded);
  }
}

TEST(Ladder, ClimbingDownToTheFootDismountsOntoTheGround) {
  LadderWorld l({0, 0, -3});
  // Root motion is on here, so the climb itself carries the player down from 1.6 m into the bottom
  // volume.
  l.Hang({0, 1.6f, 0}, true);
  ASSERT_FALSE(l.down->Triggered) << "starts above the bottom volume";
  l.stick(0, -1);
  bool reachedFoot = false;
  for (int i = 0; i < 200 && l.Entered("Ladder_Exit") == 0; ++i) {
    l.step();
    reachedFoot = reachedFoot || l.down->Triggered;
    EXPECT_FALSE(l.pc->canLadder) << "the mount volume is no news while climbing; frame " << i;
  }
  ASSERT_TRUE(reachedFoot);
  ASSERT_EQ(l.Entered("Ladder_Exit"), 1);
  l.stick(0, 0);
  l.step(60);
  EXPECT_EQ(l.Current(), "Null");
  EXPECT_FALSE(l.pc->isLadder);
  EXPECT_FALSE(l.pc->canLadder) << "a new mount needs a new entry";
  EXPECT_NEAR(l.position().y, 0, 0.02f) << "standing on the ground";
  EXPECT_TRUE(l.groundD->isGrounded);
  EXPECT_LT(l.position().z, l.pose->position().z) << "stepped back off the ladder";
}

TEST(Ladder, MountingClearsAStaleTopFlagWhileTheMountPlaysInTheBottomVolume) {
  LadderWorld l({0, 0, 1.3f});
  l.step(3);
  // Stale flags, as if the player had been in both volumes: with them alone the climb would end
  // as soon as the mount counts as being on the ladder.
  l.middle->Triggered = true;
  // Both flags are set by hand while the player stands at the foot, outside the reach of a real
  // top dismount.
  l.up->Triggered = true;
  l.stick(0, 1);
  int mountFrames = 0;
  for (int i = 0; i < 60; ++i) {
    // Read before the step, because the coming frame acts on the state and flag left by the last
    // one.
    const bool mounting = l.Current() == "Ladder_Start" && l.down->Triggered;
    l.step();
    if (mounting) {
      ++mountFrames;
      EXPECT_FALSE(l.up->Triggered) << "frame " << i;
    }
  }
  // Makes sure the check inside the loop really ran, for more than 30 frames of the mount.
  EXPECT_GT(mountFrames, 30);
  EXPECT_EQ(l.Entered("Ladder_End"), 0);
}

TEST(Ladder, VolumesForgetThePlayerWhileItsMoverIsOffAndSeeItAgainAfter) {
  LadderWorld l({6, 0, -6});
  fr::GameObject* zone = l.w->find("Zone");
  auto* trigger = zone->get_component<TriggerInfo>();
  l.step(3);
  ASSERT_TRUE(trigger->Triggered);
  l.mover->set_enabled(false);
  // A single frame is enough for the volume to drop the player, although the player has not moved.
  l.step();
  EXPECT_FALSE(trigger->Triggered);
  l.step(10);
  EXPECT_FALSE(trigger->Triggered) << "no enter while the mover is off";
  l.mover->set_enabled(true);
  l.step(3);
  EXPECT_TRUE(trigger->Triggered) << "a new enter once it is back";
  l.player->transform().set_position({0, 0, -6});
  l.step(3);
  EXPECT_FALSE(trigger->Triggered) << "and an exit when it leaves";
}

// canLadder can be true while lastLadder is null: this volume is marked for ladders but has no
// ladder above it. Code that uses lastLadder cannot rely on canLadder alone.
TEST(Ladder, AMountVolumeOutsideALadderOnlyTellsThePlayerThatOneIsNear) {
  LadderWorld l({-6, 0, -6});
  l.step(3);
  EXPECT_TRUE(l.w->find("LooseMount")->get_component<TriggerInfo>()->Triggered);
  EXPECT_TRUE(l.pc->canLadder);
  EXPECT_EQ(l.pc->lastLadder.get(), nullptr);
}

}  // namespace
}  // namespace game

// A ladder: its mount pose and its three volumes (bottom, along the ladder, top). Every frame it
// eases a mounting player onto the mount pose and starts the top dismount.
#pragma once

#include "platform/fields.h"
#include "platform/scene.h"

namespace fr {
class Animator;
}  // namespace fr

namespace game {

class PlayerController;
class TriggerInfo;

class LadderInfo : public fr::Behaviour {
 public:
  static void declare(fr::Fields<LadderInfo>& f);

  void start() override;
  void update() override;

 private:
  fr::Ref<PlayerController> pc;
  fr::Ref<fr::Animator> playerAnim;

 public:
  bool ladderIsInUse = false;
  fr::Ref<fr::GameObject> posRot;

 private:
  bool moveLadderOnce = false;

 public:
  fr::Ref<TriggerInfo> DownTrigger;
  fr::Ref<TriggerInfo> MiddleTrigger;
  fr::Ref<TriggerInfo> UpTrigger;
};

}  // namespace game

// The game's on-screen interface: the emote wheel, the swap between the player's and the drone's
// controls, the drone notices and the damage overlay with its sound.
#pragma once

#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/routines.h"
#include "platform/scene.h"

namespace fr {
class CanvasGroup;
class EmoteStick;
class Image;
class Text;
}  // namespace fr

namespace game {

class PlayerController;

class HUDControl : public fr::Behaviour {
 public:
  static void declare(fr::Fields<HUDControl>& f);
  std::string validate() const override;

  void update() override;

  // A hit: the overlay shows value (added to what is left, at most 1) and fades out over time.
  void BloodOnScreen(float time, float value);
  // Shows the called-back notice (type 0) or the launch-blocked notice (type 1) for time seconds,
  // then hides both. The caller runs it as its own routine.
  fr::Routine notify(int type, float time);

  fr::Ref<PlayerController> pc;
  fr::Ref<fr::CanvasGroup> emoteWheel;
  // The on-screen emote stick. Its released flag lives in the virtual input, which the keyboard
  // and gamepad emote controls keep as well.
  fr::Ref<fr::EmoteStick> emoteStick;
  std::vector<fr::Ref<fr::GameObject>> Selected_Emote;
  fr::Ref<fr::GameObject> EmoteInfo;
  fr::Ref<fr::Text> emoteHeader;
  fr::Ref<fr::Text> emoteInfoer;
  fr::Ref<fr::CanvasGroup> playerControls;
  fr::Ref<fr::CanvasGroup> droneControls;
  fr::Ref<fr::Image> droneActive;
  fr::Ref<fr::GameObject> DroneCallBack;
  fr::Ref<fr::GameObject> DroneError;
  fr::Ref<fr::CanvasGroup> bloodOnScreen;
  float damageTime = 0;
  float damageValue = 0;

 private:
  float lastDamageTime = 0;
  fr::Vec2 inputEmote{0, 0};
  int eCount = 0;
  bool eActive = false;
  bool eActive2 = false;

  void EmoteWheelControl();
  void EmoteWheelManager(bool active, int e);
  void ControlGroups(float dt);
  void DamageOverlay(float dt);
  void ShowWheel(bool shown, float dt);
  // How much of the latest hit's fade is left, 1 down to 0.
  float DamageFraction() const;
};

}  // namespace game

/*
 * Runs the emote wheel, the switch between player and drone controls, and the damage overlay. Each
 * update smooths the emote stick into inputEmote first, because the wheel logic reads that value
 * and not the raw axes; the other two parts then follow the drone's state and the damage fields.
 * Other code enters through BloodOnScreen, which only stores a hit for later updates to play out,
 * and through notify, which shows a drone message for a time. References to HUD elements may be
 * unset, and the part concerned is then skipped.
 */
#include "game/hud/hud_control.h"

#include <algorithm>
#include <string>

#include "game/drone/drone_control.h"
#include "game/hud/emotes.h"
#include "game/player/player_controller.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {

namespace {

// The tint of the drone indicator while the drone is flown.
constexpr fr::Color kDroneFlown{0, 0.6525083f, 0.8584906f, 1};
// An alpha of 0 makes the indicator invisible.
constexpr fr::Color kDroneIdle{0, 0, 0, 0};

void set_shown(const fr::Ref<fr::GameObject>& object, bool shown) {
  if (object) object->set_active(shown);
}

// Shown groups take input and keep it from what lies below them; hidden ones do neither.
void set_live(fr::CanvasGroup* group, bool live) {
  if (!group) return;
  group->interactable = live;
  group->blocks_raycasts = live;
}

// The step is the largest change for this call, so callers pass a speed times the frame time.
void fade(fr::CanvasGroup* group, float target, float step) {
  if (group) group->alpha = fr::move_towards(group->alpha, target, step);
}

}  // namespace

void HUDControl::declare(fr::Fields<HUDControl>& f) {
  f.field("pc", &HUDControl::pc);
  f.field("emoteWheel", &HUDControl::emoteWheel);
  f.field("emoteStick", &HUDControl::emoteStick);
  f.field("Selected_Emote", &HUDControl::Selected_Emote);
  f.field("EmoteInfo", &HUDControl::EmoteInfo);
  f.field("emoteHeader", &HUDControl::emoteHeader);
  f.field("emoteInfoer", &HUDControl::emoteInfoer);
  f.field("playerControls", &HUDControl::playerControls);
  f.field("droneControls", &HUDControl::droneControls);
  f.field("droneActive", &HUDControl::droneActive);
  f.field("DroneCallBack", &HUDControl::DroneCallBack);
  f.field("DroneError", &HUDControl::DroneError);
  f.field("bloodOnScreen", &HUDControl::bloodOnScreen);
  f.field("damageTime", &HUDControl::damageTime);
  f.field("damageValue", &HUDControl::damageValue);
  f.state("lastDamageTime", &HUDControl::lastDamageTime);
  f.state("inputEmote", &HUDControl::inputEmote);
  f.state("eCount", &HUDControl::eCount);
  f.state("eActive", &HUDControl::eActive);
  f.state("eActive2", &HUDControl::eActive2);
}

// The damage overlay's alpha is the value times the time left of the hit: both in range.
std::string HUDControl::validate() const {
  return fr::first_problem({fr::range_problem("damageTime", damageTime, 0, 3600),
                            fr::range_problem("damageValue", damageValue, 0, 1)});
}

void HUDControl::update() {
  const float dt = world().time().delta_time;
  const fr::Input& input = world().input();
  // Each frame covers a share of the remaining way, about 13% at 60 frames a second. A stick
  // pushed fully up then passes the wheel's 0.5 limit on the fifth frame, so a brief flick does
  // not open it.
  inputEmote.x = fr::lerp(inputEmote.x, input.axis_raw("EmoteX"), dt * 8);
  inputEmote.y = fr::lerp(inputEmote.y, input.axis_raw("EmoteY"), dt * 8);

  EmoteWheelControl();
  ControlGroups(dt);
  DamageOverlay(dt);
}

void HUDControl::EmoteWheelControl() {
  const float dt = world().time().delta_time;
  const float x = inputEmote.x;
  const float y = inputEmote.y;
  if (glm::length(inputEmote) > 0.5f) {
    // Sectors in this order; where two hold, the later one wins.
    struct Sector {
      int k;
      bool holds;
    };
    // At x 0.3 and y 0.8 both 0 and 2 hold. The loop selects 0 and then 2, so 2 is what remains in
    // eCount.
    const Sector sectors[] = {
        {0, y > 0.25f && -0.25f < x && x < 0.5f},
        {6, y < -0.25f && -0.25f < x && x < 0.5f},
        {1, y > 0.25f && -1 < x && x <= -0.5f},
        {2, y > 0.25f && 0.25f <= x && x < 1},
        {3, -0.25f < y && y < 0.25f && x < -0.25f},
        {4, -0.25f < y && y < 0.25f && x > 0.25f},
        {5, y < -0.25f && x > 0.25f},
        {7, y < -0.25f && x < -0.25f},
    };
    for (const Sector& s : sectors)
      if (s.holds && eCount != s.k) EmoteWheelManager(true, s.k);

    if (world().input().emote_released()) {
      // The emote is played before the stick value is cleared. The zero then lets the wheel start
      // closing in this same frame and sends the next one to the branch that drops the selection.
      if (pc) pc->DoEmotes(eCount);
      inputEmote = {0, 0};
    }
  } else if (eActive) {
    EmoteWheelManager(false, kNoEmote);
  }

  bool shown = false;
  // eActive ends when the stick falls to 0.5, while eActive2 holds on until it has settled below
  // 0.02, so the wheel does not flicker off when the stick passes near the middle.
  if (eActive) eActive2 = true;
  if (eActive2) {
    if (glm::length(inputEmote) < 0.02f)
      eActive2 = false;
    else
      shown = true;
  }
  ShowWheel(shown, dt);
}

void HUDControl::ShowWheel(bool shown, float dt) {
  fr::CanvasGroup* wheel = emoteWheel.get();
  if (!wheel) return;
  fr::Transform& t = wheel->transform();
  if (shown) {
    wheel->alpha = fr::move_towards(wheel->alpha, 1, dt * 6);
    t.set_local_scale(fr::move_towards(t.local_scale(), fr::vec3::one, dt * 8));
    return;
  }
  // Fades out twice as fast as it fades in, in about a twelfth of a second.
  wheel->alpha = fr::move_towards(wheel->alpha, 0, dt * 12);
  // It grows from 0.4 the next time it shows.
  if (wheel->alpha == 0) t.set_local_scale(fr::Vec3(0.4f));
}

void HUDControl::EmoteWheelManager(bool active, int e) {
  // All highlights go off before one goes on, so at most one is lit.
  for (const auto& highlight : Selected_Emote)
    set_shown(highlight, false);
  // kNoEmote is just past the last index, so it fails this test: the info box hides and its old
  // texts stay in place unseen.
  const bool selected = e >= 0 && e < kEmoteCount;
  if (selected && static_cast<size_t>(e) < Selected_Emote.size())
    set_shown(Selected_Emote[static_cast<size_t>(e)], true);
  set_shown(EmoteInfo, selected);
  eActive = active;
  eCount = e;
  if (!selected) return;
  const Emote& emote = kEmotes[static_cast<size_t>(e)];
  if (emoteHeader) emoteHeader->text = std::string(emote.header);
  if (emoteInfoer) emoteInfoer->text = std::string(emote.description);
}

void HUDControl::ControlGroups(float dt) {
  const bool flown = pc && pc->drone && pc->drone->isActive;
  fade(droneControls.get(), flown ? 1 : 0, dt * 8);
  fade(playerControls.get(), flown ? 0 : 1, dt * 8);
  // Input switches over at once while the alpha takes an eighth of a second, so the group fading
  // out no longer takes touches.
  set_live(droneControls.get(), flown);
  set_live(playerControls.get(), !flown);
  if (droneActive) droneActive->color = flown ? kDroneFlown : kDroneIdle;
}

void HUDControl::DamageOverlay(float dt) {
  fr::AudioSource* sound =
      bloodOnScreen ? bloodOnScreen->get_component<fr::AudioSource>() : nullptr;
  if (damageTime > 0.015f) {
    if (bloodOnScreen) {
      // After a hit of 2 seconds and value 0.5 the target starts at 0.5 and is 0.25 with one
      // second left. The alpha eases towards it, while the sound's volume is set to it directly.
      bloodOnScreen->alpha = fr::lerp(bloodOnScreen->alpha, DamageFraction() * damageValue, dt * 6);
    }
    damageTime -= dt;
    if (sound) {
      if (!sound->is_playing()) sound->play();
      sound->volume = DamageFraction() * damageValue;
    }
    return;
  }
  if (sound && sound->is_playing()) sound->stop();
  if (bloodOnScreen) bloodOnScreen->alpha = 0;
  // Cleared so that the next hit does not add to one that has run out.
  damageValue = 0;
}

float HUDControl::DamageFraction() const {
  // A time set from outside without a hit counts as a fresh hit of that length.
  return damageTime / std::max(lastDamageTime, damageTime);
}

// Values of overlapping hits add up to at most 1, so 0.4 and then 0.8 give 1, but the newest time
// replaces the old one. Both times are set together so that DamageFraction starts at 1.
void HUDControl::BloodOnScreen(float time, float value) {
  damageTime = time;
  lastDamageTime = time;
  damageValue = fr::clamp(damageValue + value, 0, 1);
}

fr::Routine HUDControl::notify(int type, float time) {
  // A type other than 0 or 1 shows neither message.
  set_shown(DroneCallBack, type == 0);
  set_shown(DroneError, type == 1);
  // The routine pauses here while the game runs on, then hides both messages whichever was shown.
  co_await fr::wait_seconds(time);
  set_shown(DroneCallBack, false);
  set_shown(DroneError, false);
}

}  // namespace game

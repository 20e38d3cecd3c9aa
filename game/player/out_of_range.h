// Keeps the player inside the level: every frame the player's horizontal position is held in a
// rectangle, and inside this volume the player cannot rise more than 1 above the ground. The
// player or the drone entering the volume fades in a warning surface whose texture scrolls.
#pragma once

#include <string>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace game {

class PlayerController;

class OutOfRange : public fr::Behaviour {
 public:
  static void declare(fr::Fields<OutOfRange>& f);
  std::string validate() const override;

  void start() override;
  void update() override;
  void on_trigger_enter(fr::Collider& other) override;
  void on_trigger_exit(fr::Collider& other) override;
  void on_trigger_stay(fr::Collider& other) override;

  bool triggered = false;
  fr::Material* mat = nullptr;
  fr::Vec2 animate{0, 0};
  float alpha = 0.5f;

 private:
  float fade = 0;
  fr::Ref<PlayerController> pc;

 public:
  // Allowed world x (minimum, maximum) and world z (minimum, maximum) of the player.
  fr::Vec2 xClamp{0, 0};
  fr::Vec2 yClamp{0, 0};
};

}  // namespace game

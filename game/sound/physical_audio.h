// Impact sound of a physical prop: a collision that begins faster than minimumVel plays one of
// its clips as a one-shot sound.
#pragma once

#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/scene.h"

namespace fr {
class SoundClip;
}

namespace game {

class PhysicalAudio : public fr::Behaviour {
 public:
  static void declare(fr::Fields<PhysicalAudio>& f);

  void on_collision_enter(const fr::Collision& collision) override;
  std::string validate() const override;

  std::vector<fr::SoundClip*> clips;
  float minimumVel = 0;  // relative speed an impact must exceed
  float sound = 0.25f;   // volume of the impact sound
};

}  // namespace game

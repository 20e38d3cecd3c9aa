/*
 * Ties the sound classes to fixed names; the hook's name must exist before any controller that
 * uses it is loaded.
 */
#include "game/sound/register.h"

#include "game/sound/audio_on_animate.h"
#include "game/sound/physical_audio.h"
#include "game/sound/player_sound.h"
#include "platform/animation.h"

namespace game {

void register_sound_types() {
  fr::register_type<PlayerSound>("PlayerSound");
  fr::register_type<PhysicalAudio>("PhysicalAudio");
  fr::register_hook<AudioOnAnimate>("AudioOnAnimate");
}

}  // namespace game

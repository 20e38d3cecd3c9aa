/*
 * Entering an animation state plays one randomly drawn clip, with volume and pitch drawn from
 * their ranges, on a temporary object that is scheduled for removal as soon as it is set up.
 */
#include "game/sound/audio_on_animate.h"

#include "game/sound/clip_list.h"
#include "platform/sound.h"
#include "platform/world.h"

namespace game {

void AudioOnAnimate::declare(fr::Fields<AudioOnAnimate>& f) {
  f.field("clips", &AudioOnAnimate::clips)
      .field("volume", &AudioOnAnimate::volume)
      .field("pitch", &AudioOnAnimate::pitch)
      .field("delay", &AudioOnAnimate::delay);
}

std::string AudioOnAnimate::validate() const {
  // Written as a negation so that a NaN delay is refused too.
  if (!(delay >= 0)) return "delay must not be negative";
  return fr::first_problem({fr::range_problem("delay", delay, 0, 3600),
                            fr::range_problem("volume", volume, 0, 1),
                            ClipListProblem("clips", clips)});
}

void AudioOnAnimate::on_state_enter(fr::Animator& animator, const fr::AnimatorStateInfo&, int) {
  fr::World& w = animator.world();
  fr::Random& random = w.random();
  // Needs a non-empty list, since the drawn entry is dereferenced at once.
  fr::SoundClip& clip =
      *clips[static_cast<size_t>(random.range(0, static_cast<int>(clips.size())))];

  fr::GameObject& holder =
      w.create_object(clip.name() + " " + std::to_string(random.range(1, 1000)));
  auto& source = holder.add_component<fr::AudioSource>();
  // As a child of the camera the source moves along with it; without a camera it stays unparented.
  if (fr::GameObject* camera = w.main_camera()) {
    holder.transform().set_parent(&camera->transform(), false);
    holder.transform().set_local_position(fr::Vec3(0));
  }

  source.set_clip(&clip);
  source.volume = random.range(volume.x, volume.y);
  // Shifted by as much as the time scale differs from 1, against it.
  source.pitch = random.range(pitch.x, pitch.y) - (w.time().time_scale - 1);
  // Started after clip, volume and pitch are set. With delay 0.5 and a playback length of 2, the
  // object goes after 2.6.
  source.play_delayed(delay);
  // Removed once the delayed, pitched sound has played to its end, with a little to spare.
  w.destroy(holder, delay + source.playback_length() + 0.1f);
}

}  // namespace game

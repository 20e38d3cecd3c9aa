/*
 * Gathers helpers that keep no state in the class: the last random results live in the world's
 * settings store, and sounds live as objects in its scene. Both InstantiateAudio variants get a
 * configured source from OneShotSource, start it and then schedule the destruction of its holder.
 * The rest are small independent queries and conversions.
 */
#include "game/player/tavon_utility.h"

#include <algorithm>

#include "platform/animation.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace game {

void TAVONUtility::declare(fr::Fields<TAVONUtility>& f) {
  f.method("OpenURLEvent", &TAVONUtility::OpenURLEvent);
}

// Draws twice on each call; the first draw matters only for a new key, where it stands in for the
// previous result. With min 0 and max 5, a stored 1 and a draw of 1 give 2, while a draw of 3 is
// returned as it is. The result is stored for the next call.
int TAVONUtility::RandomInt(fr::World& world, const std::string& key, int min, int max) {
  fr::Random& random = world.random();
  fr::Settings& settings = world.settings();
  const int first = random.range(min, max);
  int previous = first;
  if (settings.has(key)) {
    previous = settings.get(key);
  } else {
    settings.set(key, first);
  }
  const int draw = random.range(min, max);
  int result = draw;
  // A stored value may be anything (an edited store): no overflow at the top of int.
  if (draw == previous) result = previous < max ? previous + 1 : min;
  settings.set(key, result);
  return result;
}

bool TAVONUtility::AnimationName(const fr::Animator& anim, int layer, std::string_view name) {
  return anim.current_state(layer).is_name(name) || anim.next_state(layer).is_name(name);
}

bool TAVONUtility::AnimationTag(const fr::Animator& anim, int layer, std::string_view tag) {
  return anim.current_state(layer).is_tag(tag) || anim.next_state(layer).is_tag(tag);
}

// Builds the holder and sets clip, volume and pitch, but neither starts the sound nor arranges its
// removal; the caller must do both. At a time scale of 0.5, a drawn pitch of 1.0 becomes 0.5.
fr::AudioSource& TAVONUtility::OneShotSource(fr::World& world, fr::SoundClip& clip, float volume) {
  fr::GameObject* parent = world.find("Audio Parent");
  if (!parent) parent = &world.create_object("Audio Parent");

  std::string name = clip.name();
  // The search ends before the holder is created, so it cannot find the holder itself. A clip
  // named Hit gives Hit, then Hit 1, then Hit 2.
  for (int n = 1; world.find(name); ++n)
    name = clip.name() + " " + std::to_string(n);

  fr::GameObject& holder = world.create_object(name);
  auto& source = holder.add_component<fr::AudioSource>();
  holder.transform().set_parent(&parent->transform(), true);

  source.set_clip(&clip);
  source.volume = volume;
  // Slow motion lowers the pitch.
  source.pitch = world.random().range(0.9f, 1.1f) - (1 - world.time().time_scale);
  return source;
}

void TAVONUtility::InstantiateAudio(fr::World& world, fr::SoundClip& clip, float volume) {
  fr::AudioSource& source = OneShotSource(world, clip, volume);
  source.play();
  // The length is read only after OneShotSource has set the clip and pitch that it depends on.
  world.destroy(source.object(), source.playback_length());
}

void TAVONUtility::InstantiateAudioDelay(fr::World& world, fr::SoundClip& clip, float volume,
                                         float delay) {
  fr::AudioSource& source = OneShotSource(world, clip, volume);
  source.play_delayed(delay);
  // Removed once the sound has waited its delay and played to its end at its pitch.
  world.destroy(source.object(), std::max(0.0f, delay) + source.playback_length());
}

std::string TAVONUtility::UniqueGameObjectName(const fr::World& world, const std::string& name) {
  std::string candidate = name;
  for (int n = 1; world.find(candidate); ++n)
    candidate = name + std::to_string(n);
  return candidate;
}

// Rounds each axis to the nearest multiple of GridSize, which must not be zero because it is the
// divisor. With a GridSize of 0.5, 1.3 becomes 2.6, rounds to 3 and returns 1.5.
fr::Vec3 TAVONUtility::GridMaker(fr::Vec3 position, float GridSize) {
  auto snap = [GridSize](float c) {
    return static_cast<float>(fr::round_to_int(c / GridSize)) * GridSize;
  };
  return {snap(position.x), snap(position.y), snap(position.z)};
}

std::vector<fr::Transform*> TAVONUtility::ArrayToList(const std::vector<fr::Transform*>& array) {
  return {array.begin(), array.end()};
}

bool TAVONUtility::IsPointerOverUI(fr::World& world) {
  if (!world.has_ui()) return false;
  const fr::Input& input = world.input();
  // While the screen is touched only the first touch is tested; the mouse position counts only
  // when there is no touch.
  const fr::Vec2 pointer =
      input.touch_count() > 0 ? input.touches().front().position : input.mouse_position();
  std::vector<fr::GameObject*> hits;
  world.ui().raycast(pointer, hits);
  return !hits.empty();
}

void TAVONUtility::OpenURL(fr::World& world, const std::string& url) {
  world.app().open_url(url);
}

void TAVONUtility::OpenURLEvent(const std::string& url) {
  OpenURL(world(), url);
}

void TAVONUtility::SetLayer(fr::GameObject& obj, const std::string& layer) {
  obj.set_layer(obj.world().layer(layer));
}

}  // namespace game

// The game's shared toolbox: animation-state queries, non-repeating random choices,
// fire-and-forget sounds and a few scene chores. A behaviour only so that OpenURLEvent can be
// bound to a UI control; everything else is static and takes the world it works on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace fr {
class Animator;
class AudioSource;
class SoundClip;
class World;
}  // namespace fr

namespace game {

class TAVONUtility : public fr::Behaviour {
 public:
  static void declare(fr::Fields<TAVONUtility>& f);

  // A value from [min, max) that never repeats the previous result for key; the previous result
  // is kept in the settings store. A repeated draw steps up by one, so max itself can come out.
  static int RandomInt(fr::World& world, const std::string& key, int min, int max);
  // The state playing on layer, or the one being cross-faded to, has that name / tag.
  static bool AnimationName(const fr::Animator& anim, int layer, std::string_view name);
  static bool AnimationTag(const fr::Animator& anim, int layer, std::string_view tag);
  // Plays clip once on a temporary object under "Audio Parent" that removes itself afterwards.
  static void InstantiateAudio(fr::World& world, fr::SoundClip& clip, float volume);
  static void InstantiateAudioDelay(fr::World& world, fr::SoundClip& clip, float volume,
                                    float delay);
  // name, or name followed by 1, 2, ... (no separator): the first that no object has.
  static std::string UniqueGameObjectName(const fr::World& world, const std::string& name);
  static fr::Vec3 GridMaker(fr::Vec3 position, float GridSize);
  static std::vector<fr::Transform*> ArrayToList(const std::vector<fr::Transform*>& array);
  static bool IsPointerOverUI(fr::World& world);
  static void OpenURL(fr::World& world, const std::string& url);
  void OpenURLEvent(const std::string& url);
  static void SetLayer(fr::GameObject& obj, const std::string& layer);

 private:
  // Steps 1 to 4 of a one-shot sound: the uniquely named object under "Audio Parent" and its
  // source, ready to play.
  static fr::AudioSource& OneShotSource(fr::World& world, fr::SoundClip& clip, float volume);
};

}  // namespace game

#include "game/player/tavon_utility.h"

#include "platform/animation.h"
#include "platform/world.h"

namespace game {

void TAVONUtility::declare(fr::Fields<TAVONUtility>& f) {
  f.method("OpenURLEvent", &TAVONUtility::OpenURLEvent);
}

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
  if (draw == previous) result = previous + 1 <= max ? previous + 1 : min;
  settings.set(key, result);
  return result;
}

bool TAVONUtility::AnimationName(const fr::Animator& anim, int layer, const std::string& name) {
  return anim.current_state(layer).is_name(name) || anim.next_state(layer).is_name(name);
}

bool TAVONUtility::AnimationTag(const fr::Animator& anim, int layer, const std::string& tag) {
  return anim.current_state(layer).is_tag(tag) || anim.next_state(layer).is_tag(tag);
}

std::string TAVONUtility::UniqueGameObjectName(const fr::World& world, const std::string& name) {
  std::string candidate = name;
  for (int n = 1; world.find(candidate); ++n)
    candidate = name + std::to_string(n);
  return candidate;
}

fr::Vec3 TAVONUtility::GridMaker(fr::Vec3 position, float GridSize) {
  auto snap = [GridSize](float c) {
    return static_cast<float>(fr::round_to_int(c / GridSize)) * GridSize;
  };
  return {snap(position.x), snap(position.y), snap(position.z)};
}

std::vector<fr::Transform*> TAVONUtility::ArrayToList(const std::vector<fr::Transform*>& array) {
  return {array.begin(), array.end()};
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

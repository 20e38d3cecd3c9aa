// The load-time check of a list of clips that a sound maker picks from.
#pragma once

#include <string>
#include <vector>

namespace fr {
class SoundClip;
}

namespace game {

// Empty when the list holds at least one clip and every entry is set; otherwise what is wrong,
// naming the field.
inline std::string ClipListProblem(const std::string& field,
                                   const std::vector<fr::SoundClip*>& clips) {
  if (clips.empty()) return field + " must hold at least one clip";
  for (size_t i = 0; i < clips.size(); ++i) {
    if (!clips[i]) return field + "[" + std::to_string(i) + "] is not set";
  }
  return {};
}

}  // namespace game

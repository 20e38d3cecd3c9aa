// Holding a prop in a figure's hand (or on any other bone): the attachment waits for the figure
// to build its bones, then moves its object under the named one.
#include <algorithm>

#include "platform/animation.h"
#include "platform/log.h"

namespace fr {

void BoneAttachment::declare(Fields<BoneAttachment>& f) {
  f.field("figure", &BoneAttachment::figure);
  f.field("bone", &BoneAttachment::bone);
  f.field("position", &BoneAttachment::position);
  f.field("rotation", &BoneAttachment::rotation);
}

std::string BoneAttachment::validate() const {
  if (!figure) return "figure: not set";
  const auto& names = Mannequin::bone_names();
  if (std::find(names.begin(), names.end(), bone) == names.end()) {
    return "bone: \"" + bone + "\" is not a bone of the figure";
  }
  return {};
}

void BoneAttachment::awake() {
  Mannequin* m = figure.get();
  if (!m) {
    log_warning("BoneAttachment on \"" + object().path() + "\": no figure to attach to");
    return;
  }
  if (m->built()) {
    attach(*m);
  } else {
    m->waiting_.emplace_back(this);
  }
}

void BoneAttachment::attach(Mannequin& m) {
  Transform* b = m.bone(bone);
  if (!b || attached_) return;
  transform().set_parent(b, false);
  transform().set_local_pose(position, rotation);
  attached_ = true;
}

}  // namespace fr

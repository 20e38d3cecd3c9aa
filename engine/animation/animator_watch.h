// Trace watches of an animator: "Player:animator.1.current", ".next", ".current_tag",
// ".next_tag", ".time", ".weight", and "Player:animator.param.moveY".
#pragma once

namespace fr {

void register_animator_watch();

}  // namespace fr

// Trace watches of a rigid body: "Crate:rigidbody.velocity", its velocity now, and
// "Crate:rigidbody.velocity.y" (or .x, .z), one part of it (a prop falling off a ledge).
#pragma once

namespace fr {

void register_rigidbody_watch();

}  // namespace fr

// Registers the camera rig's behaviours with the engine by name.
#pragma once

namespace game {

void register_camera_types();

}  // namespace game

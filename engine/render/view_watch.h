// Trace watch of a camera's picture: "Main Camera:view.size", the width and height in pixels it
// is drawn at (the render resolution for the screen's camera, its texture's size for one that
// draws into a texture); null while the object has no Camera.
#pragma once

namespace fr {

void register_view_watch();

}  // namespace fr

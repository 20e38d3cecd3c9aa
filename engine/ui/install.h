// Setting up the UI in a world: the component types, the "sprite" asset loader and the UI
// service (world.ui(), and the draw list the renderer reads).
#pragma once

#include "platform/ui.h"
#include "platform/world.h"

namespace fr {

// Registers "Canvas", "UiRect", "CanvasGroup", "Image", "Text", "Button", "Joystick",
// "EmoteStick" and "TouchButton" (idempotent).
void register_ui_types();

// Adds the UI service and makes it world.ui(); registers the "sprite" asset loader. Install it
// before the renderer, so that the draw list is filled when the renderer draws.
Ui& install_ui(World& world);

}  // namespace fr

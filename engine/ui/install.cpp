#include "engine/ui/install.h"

#include <filesystem>
#include <memory>

#include "engine/ui/ui_service.h"

namespace fr {

void register_ui_types() {
  static const bool done = [] {
    register_type<Canvas>("Canvas");
    register_type<UiRect>("UiRect");
    register_type<NarrowRect>("NarrowRect");
    register_type<CanvasGroup>("CanvasGroup");
    register_type<Image>("Image");
    register_type<Text>("Text");
    register_type<Button>("Button");
    register_type<Joystick>("Joystick");
    register_type<EmoteStick>("EmoteStick");
    register_type<TouchButton>("TouchButton");
    register_type<TouchControlsOnly>("TouchControlsOnly");
    return true;
  }();
  (void)done;
}

namespace {

// A sprite shows a whole texture asset. Without a renderer (bare test worlds) it is a sprite with
// no texture, as long as the picture file is there.
std::shared_ptr<void> load_sprite(World& world, const std::string& path) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::filesystem::path(path).stem().string();
  if (world.has_asset_loader("texture")) {
    sprite->texture = static_cast<const Texture*>(world.asset("texture", path));
  } else if (!std::filesystem::is_regular_file(world.asset_root + "/" + path)) {
    return nullptr;
  }
  return sprite;
}

}  // namespace

Ui& install_ui(World& world) {
  register_ui_types();
  if (UiService* existing = ui_service(world)) return *existing;
  auto service = std::make_unique<UiService>(world);
  UiService& ui = *service;
  world.add_service(std::move(service));
  world.set_ui(&ui);
  world.register_asset_loader("sprite", load_sprite);
  return ui;
}

}  // namespace fr

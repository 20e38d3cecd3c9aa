/*
 * Exposes a light's settings to scenes under their field names and keeps the light in the world's
 * render registry from enable to disable; a world without a registry is skipped.
 */
#include "engine/render/render_registry.h"
#include "platform/render.h"

namespace fr {

void Light::declare(Fields<Light>& f) {
  f.field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("shadows", &Light::shadows)
      .field("shadowStrength", &Light::shadow_strength)
      .field("ambientColor", &Light::ambient_color)
      .field("groundColor", &Light::ground_color);
}

void Light::on_enable() {
  if (RenderRegistry* r = render_registry(world())) r->add(*this);
}

void Light::on_disable() {
  if (RenderRegistry* r = render_registry(world())) r->remove(*this);
}

}  // namespace fr

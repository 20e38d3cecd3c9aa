/*
 * Registers the tween under its bare class name, without the namespace.
 */
#include "game/ui_tween/register.h"

#include "game/ui_tween/kesto.h"

namespace game {

void register_ui_tween_types() {
  fr::register_type<Quarlen::Kesto::Kesto>("Kesto");
}

}  // namespace game

/*
 * Ties the three inventory behaviours to their class names as strings, which renaming a class
 * would not change by itself.
 */
#include "game/tools/register.h"

#include "game/tools/clear_dup_mat.h"
#include "game/tools/clear_duplicate_materials.h"
#include "game/tools/copy_components.h"

namespace game {

void register_tool_types() {
  fr::register_type<ClearDupMat>("ClearDupMat");
  fr::register_type<ClearDuplicateMaterials>("ClearDuplicateMaterials");
  fr::register_type<CopyComponents>("CopyComponents");
}

}  // namespace game

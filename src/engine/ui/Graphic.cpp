/*
 * Describes the two fields graphics share; the run-time tint, visibility and focusRing stay out.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Fields.h"

namespace engine {

void Graphic::Describe(Fields& f) {
  f("color", color);
  f("raycastTarget", raycastTarget);
}

}  // namespace engine

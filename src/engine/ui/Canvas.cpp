/*
 * Works out how many screen pixels one canvas unit takes and, from that, the canvas's size in its
 * units. Both are computed afresh from the screen size on each call, so no stored value has to
 * follow a resize.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Canvas);

// Blending in log2 lets double and half cancel out: a 3840 by 540 screen against 1920 by 1080 at
// match 0.5 gives 1 and -1, so a factor of 1, where a plain average would give 1.25. A reference
// not above 0 gives 1.
float Canvas::ScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
  if (reference.x <= 0 || reference.y <= 0) return 1.0f;
  float lw = std::log2(screen.x / reference.x);
  float lh = std::log2(screen.y / reference.y);
  return std::exp2(math::LerpUnclamped(lw, lh, math::Clamp01(match)));
}

float Canvas::scaleFactor() const {
  if (scaleMode == "constantPixelSize") return scale > 0 ? scale : 1.0f;
  return ScaleFor(Screen::size(), referenceResolution, matchWidthOrHeight);
}

glm::vec2 Canvas::size() const { return Screen::size() / scaleFactor(); }

bool Canvas::isRootCanvas() const {
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (p->object().GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::Describe(Fields& f) {
  f("scaleMode", scaleMode);
  f("referenceResolution", referenceResolution);
  f("matchWidthOrHeight", matchWidthOrHeight);
  f("scale", scale);
  f("sortingOrder", sortingOrder);
  f.Require(scaleMode == "scaleWithScreenSize" || scaleMode == "constantPixelSize", "scaleMode",
            "expected \"scaleWithScreenSize\" or \"constantPixelSize\"");
  f.Require(referenceResolution.x > 0 && referenceResolution.y > 0, "referenceResolution", "must be above 0");
  f.Require(scale > 0, "scale", "must be above 0");
}

}  // namespace engine

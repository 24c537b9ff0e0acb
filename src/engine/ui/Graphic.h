// The base of what a canvas element draws (Image, Text). A graphic fills its object's rect; it
// is drawn in hierarchy order (parents under their children, earlier siblings under later
// ones) and, when raycastTarget is set, it catches pointer events for its object (see
// PointerEvents.h). Even a fully transparent graphic catches them: an invisible touch area is a
// graphic with alpha 0.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct UiDrawList;

// What a graphic needs to paint itself.
struct UiPaintContext {
  UiDrawList& list;
  const UiLayout& layout;
  float alpha;  // of the canvas groups above it
};

class Graphic : public Component {
 public:
  glm::vec4 color{1.0f};
  bool raycastTarget = true;

  // Set at run time by the widgets: `tint` multiplies the colour (a button's pressed and disabled
  // looks), `visibility` fades the graphic (a toggle's check mark). Not saved in files.
  glm::vec4 tint{1.0f};
  float visibility = 1.0f;
  // 1 draws a ring round the graphic: the widget chosen by keyboard or gamepad navigation.
  float focusRing = 0.0f;

  // The colour it is drawn in, before canvas-group alpha.
  glm::vec4 drawColor() const { return color * tint * glm::vec4(1, 1, 1, visibility); }
  virtual void Paint(const UiPaintContext& context) = 0;

  void Describe(Fields& f) override;
};

}  // namespace engine

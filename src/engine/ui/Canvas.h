// A canvas: the screen overlay its child objects are laid out and drawn on. Its rect covers the
// whole screen; with "scaleWithScreenSize" the units are those of a reference resolution (a 1920
// by 1080 design keeps its proportions on any screen), blended between matching the screen's
// width (0) and its height (1) on a log scale; with "constantPixelSize" one unit is
// `scale` pixels. Canvases draw in order of sortingOrder (higher on top). A canvas inside another
// canvas is laid out as an ordinary element of the outer one.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Canvas : public Component {
 public:
  std::string scaleMode = "scaleWithScreenSize";  // or "constantPixelSize"
  glm::vec2 referenceResolution{1920.0f, 1080.0f};
  float matchWidthOrHeight = 0.5f;
  float scale = 1.0f;  // pixels per unit in "constantPixelSize"
  int sortingOrder = 0;

  // Screen pixels per canvas unit, for the current screen size.
  float scaleFactor() const;
  // The canvas's size in its units.
  glm::vec2 size() const;
  // Whether this canvas starts a hierarchy (no canvas above it).
  bool isRootCanvas() const;

  // The scale factor for a screen and reference size, as "scaleWithScreenSize" works it out.
  static float ScaleFor(glm::vec2 screen, glm::vec2 reference, float match);

  void Describe(Fields& f) override;
};

}  // namespace engine

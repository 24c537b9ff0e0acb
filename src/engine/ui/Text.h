// Text on the canvas, laid out in its object's rect: DejaVu Sans or Sans Bold at fontSize
// canvas units, aligned by `alignment` (Upper/Middle/Lower + Left/Center/Right), wrapped at the
// rect's width when `wrap` is set, optionally shrunk to fit (autoSize), with an outline and a
// drop shadow for reading over a busy 3D picture. Text does not catch pointer events unless
// raycastTarget is set (a label on a button leaves the press to the button).
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 32.0f;
  bool bold = false;
  std::string alignment = "MiddleCenter";
  bool wrap = true;
  float lineSpacing = 1.0f;
  bool autoSize = false;  // shrink (down to minSize) until the text fits the rect
  float minSize = 10.0f;
  float outlineWidth = 0.0f;  // canvas units
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  glm::vec2 shadowOffset{0.0f, 0.0f};  // canvas units; zero: no shadow
  glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.5f};

  Text() { raycastTarget = false; }

  Font* font() const;
  // The layout of the text in a box of that size: glyphs in canvas units, y down from the
  // box's top-left, aligned and wrapped as set. `usedSize` gets the font size after autoSize.
  TextLayout LayoutIn(glm::vec2 box, float* usedSize = nullptr) const;
  // Width and height the text needs unwrapped, canvas units.
  glm::vec2 PreferredSize() const;

  void Paint(const UiPaintContext& context) override;
  void Describe(Fields& f) override;
};

}  // namespace engine

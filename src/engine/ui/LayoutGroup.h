// Lines up the active children of a canvas element one after another, top to bottom
// ("vertical") or left to right ("horizontal"), with padding and spacing, so lists (the level
// buttons of a scroll view) need no hand-placed positions. Each child keeps its own size along
// the line; across it, a child is stretched to the parent (controlChildSize) or placed by
// childAlignment. With fitContent the element grows or shrinks along the line to hold its
// children (a scroll view's content). The canvas applies it before laying out the children.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class LayoutGroup : public Component {
 public:
  std::string direction = "vertical";  // or "horizontal"
  float spacing = 10.0f;
  glm::vec4 padding{0.0f};               // left, right, top, bottom
  std::string childAlignment = "start";  // across the line: "start", "center", "end"
  bool controlChildSize = true;
  bool fitContent = false;

  // Places the children now.
  void Apply();

  void Describe(Fields& f) override;
};

}  // namespace engine

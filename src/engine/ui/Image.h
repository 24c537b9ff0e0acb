// A filled shape on the canvas: a rectangle with rounded corners, an outline and a soft drop
// shadow, or one of the vector icons drawn to fit the rect: "pause", "home", "retry", "play",
// "gear", "rewind", "slow", "arrow_left", "arrow_right", "arrow_up", "arrow_down", "close",
// "lock", "star", "heart", "circle", "ring", "check", "plus", "minus", "gem". Shapes are distance fields
// drawn per pixel, so they stay smooth at every size. fillAmount shows part of the shape
// (a health bar, a cool-down), filled from the left, from the bottom or clockwise from the top.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  std::string icon = "none";
  float radius = 0.0f;  // corner radius, canvas units
  float outlineWidth = 0.0f;
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float shadowSize = 0.0f;  // blur of the drop shadow, canvas units
  glm::vec2 shadowOffset{0.0f, -6.0f};
  glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.35f};
  float fillAmount = 1.0f;
  std::string fillMethod = "horizontal";  // "horizontal", "vertical", "radial"

  // The shape number of an icon name, or -1.
  static int IconIndex(const std::string& name);

  void Paint(const UiPaintContext& context) override;
  void Describe(Fields& f) override;
};

}  // namespace engine

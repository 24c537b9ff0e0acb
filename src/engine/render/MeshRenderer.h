// Draws a primitive shape (or a static mesh of level geometry) on its object, with a simple lit
// material. The renderer finds every enabled MeshRenderer of the active scene.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  // "box", "sphere", "capsule", "cylinder", "plane", "wedge"; the shape's size in local units:
  // box and wedge: x, y, z; sphere: diameter x; capsule and cylinder: diameter x, height y;
  // plane: x by z.
  std::string mesh = "box";
  glm::vec3 size{1.0f};
  glm::vec3 center{0.0f};
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
  glm::vec3 emissive{0.0f};
  std::string pattern = "none";  // "none", "checker", "grid"
  float patternScale = 1.0f;     // metres per checker square or grid cell
  bool castShadows = true;

  void Describe(Fields& f) override;
};

}  // namespace engine

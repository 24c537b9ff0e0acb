// The sun: a directional light shining along its object's forward (+z). The renderer lights the
// scene with the first enabled Light on an active object and casts shadows from it.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Light : public Component {
 public:
  glm::vec3 color{1.0f, 0.96f, 0.88f};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.8f;  // 0: shadows invisible, 1: only ambient light in shadow

  // The first enabled light of the active scene, or null.
  static Light* sun();
  glm::vec3 direction() const;  // unit, the way the light travels

  void Describe(Fields& f) override;
};

}  // namespace engine

// Turns its object steadily about a local axis, in slow motion slower, not during a rewind, and
// (unless avoidRange is set) only while the character is near enough to see it.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

class ConstRot : public engine::Component {
 public:
  glm::vec3 m_Axis{0.0f, 1.0f, 0.0f};
  float m_AngularSpeed = 0.0f;  // degrees per second
  bool avoidRange = false;      // turn however far away the character is

  void Describe(engine::Fields& f) override;
  void OnFrame() override;
};

// Settings of an upward drift for an object: a rising speed, a turning speed and the axis it
// turns about. Level objects carry it as data; it does nothing by itself, and in particular
// leaves the world's gravity and its object's body alone.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

class InverseGravityEffect : public engine::Component {
 public:
  float m_UpWardSpeed = 0.0f;    // world units per second
  float m_RotationSpeed = 0.0f;  // degrees per second
  glm::vec3 rotationAxis{0.0f, 1.0f, 0.0f};

  void Describe(engine::Fields& f) override;
};

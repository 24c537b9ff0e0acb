// A camera: perspective projection from its object's pose, looking along the object's forward
// (+z) with +x to the right and +y up on screen. The main camera is the enabled camera on an
// active object tagged "MainCamera"; the renderer draws the world through it.
//
// Screen points are pixels with the origin at the bottom-left (see Screen.h).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.1f;
  float farClip = 500.0f;

  static Camera* main();
  void Describe(Fields& f) override;

  // World to camera space (+z ahead, left-handed).
  glm::mat4 ViewMatrix() const;
  // Camera space to clip space for a picture of that aspect ratio (width / height).
  glm::mat4 ProjectionMatrix(float aspect) const;
  glm::mat4 ViewProjection(float aspect) const { return ProjectionMatrix(aspect) * ViewMatrix(); }

  // A world point on the screen: x, y in pixels, z its distance ahead of the camera (negative
  // behind it).
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // The ray from the camera through a screen point; `direction` is unit length.
  void ScreenPointToRay(const glm::vec2& screen, glm::vec3& origin, glm::vec3& direction) const;
};

}  // namespace engine

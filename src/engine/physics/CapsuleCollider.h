// A capsule collider: a cylinder with hemispherical ends along the local axis `direction` (0 = x,
// 1 = y, 2 = z), `height` from end to end (caps included) and `radius`, around `center`. A height
// below twice the radius makes it a sphere. The character's body is one; its height, radius, centre
// and direction change at run time without losing the body or its contacts.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
 public:
  const glm::vec3& center() const { return center_; }
  float radius() const { return radius_; }
  float height() const { return height_; }
  int direction() const { return direction_; }
  void SetCenter(const glm::vec3& center);
  void SetRadius(float radius);  // > 0
  void SetHeight(float height);  // > 0
  void SetDirection(int axis);   // 0, 1 or 2; bad values are refused with an error logged
  // Centre, radius and height at once: one rebuild of the body instead of three. A value that does
  // not change (here or in the single setters) rebuilds nothing.
  void SetShape(const glm::vec3& center, float radius, float height);

  // The centres of the two end spheres in world space (what a capsule cast from it would use).
  void WorldEndPoints(glm::vec3& bottom, glm::vec3& top) const;

  void Describe(Fields& f) override;

 protected:
  glm::vec3 LocalCenter() const override { return center_; }
  std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale) override;
  float Volume(const glm::vec3& scale) const override;
  glm::vec3 ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale, bool& inside) const override;
  void DrawOutline(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& scale,
                   const glm::vec4& color) const override;

 private:
  // Scaled radius and half the distance between the end-sphere centres.
  void Scaled(const glm::vec3& scale, float& radius, float& halfSegment) const;

  glm::vec3 center_{0.0f};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine

// A sphere collider: `radius` (local units; the largest axis of the world scale applies) around
// `center`.
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  const glm::vec3& center() const { return center_; }
  float radius() const { return radius_; }
  void SetCenter(const glm::vec3& center);
  void SetRadius(float radius);  // > 0; a bad radius is refused with an error logged

  void Describe(Fields& f) override;

 protected:
  glm::vec3 LocalCenter() const override { return center_; }
  std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale) override;
  float Volume(const glm::vec3& scale) const override;
  glm::vec3 ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale, bool& inside) const override;
  void DrawOutline(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& scale,
                   const glm::vec4& color) const override;

 private:
  glm::vec3 center_{0.0f};
  float radius_ = 0.5f;
};

}  // namespace engine

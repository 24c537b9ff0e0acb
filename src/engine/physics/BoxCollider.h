// A box collider: `size` (full edge lengths, local units) around `center` (local position).
#pragma once

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  const glm::vec3& center() const { return center_; }
  const glm::vec3& size() const { return size_; }
  void SetCenter(const glm::vec3& center);
  void SetSize(const glm::vec3& size);  // every edge > 0; a bad size is refused with an error logged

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
  glm::vec3 size_{1.0f};
};

}  // namespace engine

/*
 * Box shape for the physics layer: it keeps a local centre and full edge lengths, and works out
 * half extents, volume and nearest points from them at the scale it is handed. The setters check a
 * value, store it and then call ShapeChanged; a refused value leaves the old one in place.
 */
#include "engine/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::BoxCollider);

namespace {
// The finite test is needed as well, since an infinite edge would pass the comparison with 0.
bool ValidSize(const glm::vec3& s) { return math::IsFinite(s) && s.x > 0 && s.y > 0 && s.z > 0; }
}  // namespace

void BoxCollider::Describe(Fields& f) {
  Collider::Describe(f);
  f("center", center_);
  f("size", size_);
  f.Require(ValidSize(size_), "size", "every edge must be above 0");
}

void BoxCollider::SetCenter(const glm::vec3& center) {
  if (!math::IsFinite(center)) {
    Log::Error("BoxCollider on \"" + object().name() + "\": refused a centre that is not a finite number");
    return;
  }
  center_ = center;
  ShapeChanged();
}

void BoxCollider::SetSize(const glm::vec3& size) {
  if (!ValidSize(size)) {
    Log::Error("BoxCollider on \"" + object().name() + "\": refused a size with an edge of 0 or less");
    return;
  }
  size_ = size;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const glm::vec3& scale) {
  glm::vec3 half = size_ * scale * 0.5f;
  auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
  // The margin sits inside the box; keep it from swallowing thin boxes.
  float smallest = std::min({half.x, half.y, half.z});
  // A fixed 0.04 would be too much for a thin box: a smallest half edge of 0.05 gets 0.01, while
  // 0.5 reaches the cap of 0.04.
  box->setMargin(std::min(0.04f, smallest * 0.2f));
  return box;
}

float BoxCollider::Volume(const glm::vec3& scale) const {
  glm::vec3 s = size_ * scale;
  return s.x * s.y * s.z;
}

// Here p is relative to the box centre, along the box's axes. Clamping moves only the coordinates
// that lie outside: with half edges of 1, (3, 0.5, 0) gives (1, 0.5, 0). A point on the surface
// counts as inside.
glm::vec3 BoxCollider::ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale, bool& inside) const {
  glm::vec3 half = size_ * scale * 0.5f;
  glm::vec3 q = glm::clamp(p, -half, half);
  inside = q == p;
  return q;
}

void BoxCollider::DrawOutline(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& scale,
                              const glm::vec4& color) const {
  DebugLines::AddBox(center, size_ * scale * 0.5f, rotation, color);
}

}  // namespace engine

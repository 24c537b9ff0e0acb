/*
 * Links a collider to the physics backend and answers world-space queries about its shape.
 * OnEnable registers it; OnDisable, the destructor and ReleaseShape take it out again. backend_ is
 * null while it is not registered, so changes made then are only stored, with the shape marked
 * stale.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() {
  if (backend_) backend_->ColliderDisabled(*this);
}

void Collider::Describe(Fields& f) {
  f("isTrigger", isTrigger);
  f("material", material_);
}

void Collider::OnEnable() { PhysicsBackend::For(scene()).ColliderEnabled(*this); }

void Collider::OnDisable() {
  if (backend_) backend_->ColliderDisabled(*this);
}

void Collider::SetMaterial(const PhysicsMaterial& material) {
  material_ = material;
  if (backend_) backend_->ColliderMaterialChanged(*this);
}

void Collider::ShapeChanged() {
  shapeStale_ = true;
  ++shapeChanges_;
  if (backend_) backend_->ColliderShapeChanged(*this);
}

void Collider::ReleaseShape() {
  // The collider must leave the world before the reset, because Bullet refers to shapes by plain
  // pointer and does not own them.
  if (backend_) backend_->ColliderDisabled(*this);
  shape_.reset();
  shapeStale_ = true;
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!owner_) return nullptr;
  return owner_->body;
}

glm::vec3 Collider::worldCenter() const { return transform().TransformPoint(LocalCenter()); }

void Collider::GetBounds(glm::vec3& min, glm::vec3& max) const {
  const Transform& t = transform();
  const glm::vec3 scale = glm::abs(t.lossyScale());
  // The shape in the world may be stale or missing (a collider not placed yet): a fresh one for
  // the current scale answers the same question.
  std::unique_ptr<btCollisionShape> fresh;
  const btCollisionShape* shape = shape_.get();
  if (!shape || shapeStale_ || shapeScale_ != scale) {
    // BuildShape is not const, hence the cast; the result stays local and shape_ is left alone.
    fresh = const_cast<Collider*>(this)->BuildShape(scale);
    shape = fresh.get();
  }
  // Without a shape the box shrinks to a single point at the centre.
  if (!shape) {
    min = max = worldCenter();
    return;
  }
  btVector3 lo, hi;
  shape->getAabb(bt::T(worldCenter(), t.rotation()), lo, hi);
  min = bt::V(lo);
  max = bt::V(hi);
}

glm::vec3 Collider::ClosestPoint(const glm::vec3& point) const {
  const Transform& t = transform();
  glm::quat r = t.rotation();
  glm::vec3 c = worldCenter();
  bool inside = false;
  // Only rotation and position are undone here, so distances stay in world units; the scale is
  // passed separately for the subclass to apply to its sizes.
  glm::vec3 local = ClosestPointLocal(glm::inverse(r) * (point - c), glm::abs(t.lossyScale()), inside);
  return inside ? point : c + r * local;
}

}  // namespace engine

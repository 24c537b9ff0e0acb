/*
 * Supplies the sphere-specific parts of a collider: its Bullet shape, volume, closest point and
 * debug outline. All four derive the radius in the same way from the local radius and the scale,
 * so they agree with one another. The setters refuse bad values before touching the members, and
 * report accepted ones through ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::SphereCollider);

namespace {
// A sphere cannot stretch along one axis, so one factor is used: radius 0.5 at scale (1, 3, 2)
// becomes 1.5.
float MaxOf(const glm::vec3& s) { return std::max({s.x, s.y, s.z}); }
}  // namespace

void SphereCollider::Describe(Fields& f) {
  Collider::Describe(f);
  f("center", center_);
  f("radius", radius_);
  f.Require(std::isfinite(radius_) && radius_ > 0, "radius", "must be above 0");
}

void SphereCollider::SetCenter(const glm::vec3& center) {
  if (!math::IsFinite(center)) {
    Log::Error("SphereCollider on \"" + object().name() + "\": refused a centre that is not a finite number");
    return;
  }
  center_ = center;
  ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
  if (!(std::isfinite(radius) && radius > 0)) {
    Log::Error("SphereCollider on \"" + object().name() + "\": refused a radius of " + std::to_string(radius) +
               " (it must be above 0)");
    return;
  }
  radius_ = radius;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const glm::vec3& scale) {
  return std::make_unique<btSphereShape>(radius_ * MaxOf(scale));
}

float SphereCollider::Volume(const glm::vec3& scale) const {
  float r = radius_ * MaxOf(scale);
  return 4.0f / 3.0f * math::kPi * r * r * r;
}

glm::vec3 SphereCollider::ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale, bool& inside) const {
  float r = radius_ * MaxOf(scale);
  float d = glm::length(p);
  inside = d <= r;
  // p is relative to the sphere's centre. Outside, d is above r and so never zero in the division:
  // r = 1 and p = (0, 0, 4) give (0, 0, 1).
  return inside ? p : p * (r / d);
}

void SphereCollider::DrawOutline(const glm::vec3& center, const glm::quat&, const glm::vec3& scale,
                                 const glm::vec4& color) const {
  DebugLines::AddSphere(center, radius_ * MaxOf(scale), color);
}

}  // namespace engine

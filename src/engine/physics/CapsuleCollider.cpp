/*
 * Capsule shape for the physics layer, stored as a centre, a radius, a full height and the axis it
 * lies along. Scaled turns these into a world radius and half the length of the inner segment, and
 * the shape, volume, nearest point, end points and outline all build on that pair, so they agree
 * with each other. The setters refuse bad values and call ShapeChanged after storing good ones.
 */
#include "engine/physics/CapsuleCollider.h"

#include <cmath>

#include <btBulletCollisionCommon.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/DebugLines.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::CapsuleCollider);

void CapsuleCollider::Describe(Fields& f) {
  Collider::Describe(f);
  f("center", center_);
  f("radius", radius_);
  f("height", height_);
  f("direction", direction_);
  f.Require(std::isfinite(radius_) && radius_ > 0, "radius", "must be above 0");
  f.Require(std::isfinite(height_) && height_ > 0, "height", "must be above 0");
  // Other values would index past the three components of the vectors in Scaled.
  f.Require(direction_ >= 0 && direction_ <= 2, "direction", "must be 0 (x), 1 (y) or 2 (z)");
}

void CapsuleCollider::SetCenter(const glm::vec3& center) {
  if (!math::IsFinite(center)) {
    Log::Error("CapsuleCollider on \"" + object().name() + "\": refused a centre that is not a finite number");
    return;
  }
  // Setting the same value again returns here, so ShapeChanged is not called for nothing.
  if (center == center_) return;
  center_ = center;
  ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
  if (!(std::isfinite(radius) && radius > 0)) {
    Log::Error("CapsuleCollider on \"" + object().name() + "\": refused a radius of " + std::to_string(radius) +
               " (it must be above 0)");
    return;
  }
  if (radius == radius_) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (!(std::isfinite(height) && height > 0)) {
    Log::Error("CapsuleCollider on \"" + object().name() + "\": refused a height of " + std::to_string(height) +
               " (it must be above 0)");
    return;
  }
  if (height == height_) return;
  height_ = height;
  ShapeChanged();
}

// Changes all three values with a single ShapeChanged, where separate setters could call it three
// times. One bad value refuses the whole shape, so no part of it is applied.
void CapsuleCollider::SetShape(const glm::vec3& center, float radius, float height) {
  if (!math::IsFinite(center) || !(std::isfinite(radius) && radius > 0) || !(std::isfinite(height) && height > 0)) {
    Log::Error("CapsuleCollider on \"" + object().name() +
               "\": refused a shape that is not finite with a radius and height above 0");
    return;
  }
  if (center == center_ && radius == radius_ && height == height_) return;
  center_ = center;
  radius_ = radius;
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Log::Error("CapsuleCollider on \"" + object().name() + "\": refused direction " + std::to_string(axis) +
               " (it must be 0, 1 or 2)");
    return;
  }
  direction_ = axis;
  ShapeChanged();
}

void CapsuleCollider::Scaled(const glm::vec3& scale, float& radius, float& halfSegment) const {
  int a = direction_, b = (direction_ + 1) % 3, c = (direction_ + 2) % 3;
  radius = radius_ * std::max(scale[b], scale[c]);
  halfSegment = std::max(0.0f, height_ * scale[a] * 0.5f - radius);
}

// Gives the centres of the two caps, not the outermost tips, which lie one radius further out. The
// absolute scale keeps a mirrored object from yielding negative lengths. Bottom is the end on the
// negative side of the chosen axis, whichever way that points in the world.
void CapsuleCollider::WorldEndPoints(glm::vec3& bottom, glm::vec3& top) const {
  float r, h;
  Scaled(glm::abs(transform().lossyScale()), r, h);
  glm::vec3 axis(0.0f);
  axis[direction_] = 1.0f;
  glm::vec3 c = worldCenter();
  glm::vec3 d = transform().rotation() * axis * h;
  bottom = c - d;
  top = c + d;
}

// Bullet expects the distance between the cap centres as the height, not the total height, hence 2
// * h.
std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const glm::vec3& scale) {
  float r, h;
  Scaled(scale, r, h);
  switch (direction_) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, 2 * h);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, 2 * h);
    default: return std::make_unique<btCapsuleShape>(r, 2 * h);
  }
}

float CapsuleCollider::Volume(const glm::vec3& scale) const {
  float r, h;
  Scaled(scale, r, h);
  // A cylinder of length 2 * h plus the two caps, which together make one full sphere.
  return math::kPi * r * r * (2 * h) + 4.0f / 3.0f * math::kPi * r * r * r;
}

// Finds the nearest point q on the inner segment, then goes one radius from it towards p. With r
// and h of 0.5 along y, p (2, 0.25, 0) gives q (0, 0.25, 0) and the result (0.5, 0.25, 0).
glm::vec3 CapsuleCollider::ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale, bool& inside) const {
  float r, h;
  Scaled(scale, r, h);
  glm::vec3 q(0.0f);
  q[direction_] = std::clamp(p[direction_], -h, h);
  glm::vec3 d = p - q;
  float len = glm::length(d);
  inside = len <= r;
  // A point inside or on the surface is returned unchanged. That also covers a point on the
  // segment itself, where len is 0 and the division would fail.
  return inside ? p : q + d * (r / len);
}

void CapsuleCollider::DrawOutline(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& scale,
                                  const glm::vec4& color) const {
  float r, h;
  Scaled(scale, r, h);
  glm::vec3 axis(0.0f);
  axis[direction_] = h;
  glm::vec3 d = rotation * axis;
  DebugLines::AddCapsule(center - d, center + d, r, color);
}

}  // namespace engine

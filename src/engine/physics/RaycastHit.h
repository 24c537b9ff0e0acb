// What a ray or shape cast hit: the point on the collider's surface, the surface normal there, how
// far the ray or shape travelled to touch it, and the collider, its rigid body and its transform.
// The references read as null once their objects are destroyed, so a hit may be kept across frames.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  glm::vec3 point{0.0f};   // world space
  glm::vec3 normal{0.0f};  // unit length, pointing out of the collider hit
  float distance = 0.0f;   // metres along the cast direction from the cast's origin
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // the body the collider belongs to, or null for a static collider
  Ref<Transform> transform;  // the collider's transform
  int triangleIndex = -1;    // the triangle hit on a mesh collider, else -1
};

}  // namespace engine

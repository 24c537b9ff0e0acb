// What a collision callback is told (Component::OnCollisionEnter/Stay/Exit): the other collider, its
// rigid body and transform, the contact points, the relative velocity and the impulse that kept the
// two apart in the last physics step. Everything is seen from the object that receives the call:
// normals point from the other collider toward this one, so a body resting on the ground sees up.
// The pointers are valid during the callback; keep a Ref to hold on to anything beyond it.
#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class Rigidbody;
class Transform;
class SceneObject;

struct ContactPoint {
  glm::vec3 point{0.0f};    // world space, midway between the two surfaces
  glm::vec3 normal{0.0f};   // from the other collider toward this one
  float separation = 0.0f;  // negative while the two overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's rigid body, or null if it is static
  Transform* transform = nullptr;    // the other collider's transform
  SceneObject* object = nullptr;     // the other collider's object
  Collider* thisCollider = nullptr;  // this side's collider in the contact
  // Velocity of the other object relative to this one, before the step (other minus this).
  glm::vec3 relativeVelocity{0.0f};
  // Total impulse (N s) the step applied to this side to keep the two apart; zero on exit.
  glm::vec3 impulse{0.0f};
  std::vector<ContactPoint> contacts;  // empty on exit
};

}  // namespace engine

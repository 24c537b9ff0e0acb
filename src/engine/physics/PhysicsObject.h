// One Bullet collision object of a physics world and what it stands for: a rigid body (a compound
// of its solid colliders), a static collider, or a trigger collider moving with a rigid body.
// Internal to the physics layer.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class btCollisionObject;
class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
class Rigidbody;
class Joint;
class Transform;

struct PhysicsObject {
  enum class Kind : uint8_t { Body, Static, AttachedTrigger };

  PhysicsObject();
  ~PhysicsObject();

  Kind kind = Kind::Static;
  uint32_t serial = 0;   // creation order: orders contact pairs deterministically
  bool trigger = false;  // no collision response; reports trigger events
  int layer = 0;         // for the collision matrix: the body's or the collider's object layer

  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for bodies
  btRigidBody* rigid = nullptr;
  std::unique_ptr<btCompoundShape> compound;  // bodies
  bool direct = false;                        // Body: uses its one collider's shape itself instead of the compound

  Rigidbody* body = nullptr;             // Body: the body; AttachedTrigger: the body it moves with
  Collider* collider = nullptr;          // Static and AttachedTrigger
  PhysicsObject* owner = nullptr;        // AttachedTrigger: the body's object
  std::vector<Collider*> children;       // Body: solid colliders, in compound order
  std::vector<PhysicsObject*> triggers;  // Body: its attached triggers
  std::vector<Joint*> joints;            // Body: built joints that use it

  Transform* transform = nullptr;  // whose pose drives this object
  uint64_t syncedVersion = 0;      // that transform's version when last followed
  glm::vec3 com{0.0f};             // Body: centre of mass in the object's frame (object axes, metres)
  glm::vec3 inertia{1.0f};         // Body: diagonal inertia about the centre of mass (kg m²)
  glm::vec3 poseInBody{0.0f};      // AttachedTrigger: shape pose in the body's object frame
  glm::quat rotationInBody{1, 0, 0, 0};
  glm::vec3 preVelocity{0.0f};  // linear velocity going into the last step
  float dampingStep = 0.0f;     // the step the damping factors were worked out for
  uint32_t pairCheck = 0;       // Body: its pairs are checked against the filter before the next step
  int depth = 0;                // transform depth, so parents are written before children
  Transform* parent = nullptr;

  // Contacts this object takes part in: the other object and the record index (ContactTracker).
  std::vector<std::pair<PhysicsObject*, int>> contacts;
};

}  // namespace engine

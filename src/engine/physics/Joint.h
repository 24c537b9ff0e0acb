// The base of joints: a joint on an object with a Rigidbody ties that body to `connectedBody` (or
// to a fixed point in the world when none is set) at `anchor`, a point in the object's local space,
// about `axis`, a local direction. The two bodies keep the relative pose they have when the joint
// is made; `enableCollision` lets the two joined bodies still collide. The joint is made when both
// bodies are in the world and taken out when either leaves it.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace engine {

class Rigidbody;
class PhysicsBackend;

class Joint : public Component {
 public:
  Joint();
  ~Joint() override;

  Ref<Rigidbody> connectedBody;
  glm::vec3 anchor{0.0f};
  glm::vec3 axis{1.0f, 0.0f, 0.0f};
  bool enableCollision = false;

  // Whether the Bullet constraint exists now.
  bool built() const { return constraint_ != nullptr; }
  // Rebuild the joint from the bodies' current poses (after changing its fields at run time).
  void Rebuild();

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  friend class PhysicsBackend;
  // Builds the Bullet constraint between `a` (this object's body) and `b` (the connected body, or
  // null for the world); `frameA` and `frameB` are the joint frames in each body's frame, with the
  // joint axis along their x.
  virtual btTypedConstraint* Create(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                    const btTransform& frameB) = 0;
  btTypedConstraint* constraint() const { return constraint_; }
  // The local direction that, with `axis`, fixes the joint frame (its y).
  virtual glm::vec3 SecondaryAxis() const { return {0.0f, 1.0f, 0.0f}; }

 private:
  PhysicsBackend* backend_ = nullptr;
  btTypedConstraint* constraint_ = nullptr;  // owned by the backend while built
  // The joint frame in each object's frame, from the poses when the joint was first made.
  bool framesMade_ = false;
  glm::vec3 frameAPos_{0.0f}, frameBPos_{0.0f};
  glm::quat frameARot_{1, 0, 0, 0}, frameBRot_{1, 0, 0, 0};
};

}  // namespace engine

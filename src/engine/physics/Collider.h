// The base of every collider (box, sphere, capsule, mesh): the shape a scene object has for physics.
//
// A collider belongs to the nearest enabled Rigidbody on its object or above it and moves with it;
// a rigid body made of several colliders (on its object and on child objects) is one compound body.
// A collider without a rigid body is static level geometry; moving its transform moves it (bodies
// resting on it wake up). A trigger collider (`isTrigger`) takes no part in collisions: it reports
// objects entering, staying in and leaving it (Component::OnTriggerEnter/Stay/Exit) instead.
//
// Shape values (centre, size, radius, ...) are changed through setters and take effect at once,
// keeping the body and its contacts; `isTrigger` and the object's layer may be changed directly and
// are picked up before the next physics step or query. Sizes are in the object's local units: the
// object's world scale multiplies them. Disabling the component or deactivating the object takes
// the collider out of the world and ends its contacts with exit callbacks.
#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsMaterial.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class Transform;
class PhysicsBackend;
struct PhysicsObject;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;

  const PhysicsMaterial& material() const { return material_; }
  void SetMaterial(const PhysicsMaterial& material);

  // The rigid body this collider moves with, or null when it is static (or not in the world).
  Rigidbody* attachedRigidbody() const;

  // The point on the collider nearest to `point` (world space); `point` itself when it is inside.
  glm::vec3 ClosestPoint(const glm::vec3& point) const;

  // The collider's centre in world space.
  glm::vec3 worldCenter() const;

  // The world-space axis-aligned box around the collider, as its lowest and highest corners.
  void GetBounds(glm::vec3& min, glm::vec3& max) const;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  friend class PhysicsBackend;
  friend class Physics;

  // Subclasses call this when a shape value changes.
  void ShapeChanged();

 public:
  // How often the shape changed since creation (each change rebuilds the body it belongs to).
  int shapeChanges() const { return shapeChanges_; }

 protected:
  // The local centre of the shape, before scaling.
  virtual glm::vec3 LocalCenter() const = 0;
  // A Bullet shape centred at the origin, for the object's world scale `scale` (absolute values).
  virtual std::unique_ptr<btCollisionShape> BuildShape(const glm::vec3& scale) = 0;
  // Volume in cubic metres for that scale; rigid bodies share their mass among colliders by it.
  virtual float Volume(const glm::vec3& scale) const = 0;
  // The nearest point of the shape to `p`, both relative to the shape's centre in the object's axes
  // (metres); sets `inside` when `p` is within the shape.
  virtual glm::vec3 ClosestPointLocal(const glm::vec3& p, const glm::vec3& scale, bool& inside) const = 0;
  // Outline for the debug lines, the shape's centre at `center`.
  virtual void DrawOutline(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& scale,
                           const glm::vec4& color) const = 0;
  // Whether this shape may move with a dynamic (non-kinematic) rigid body.
  virtual bool CanBeDynamic() const { return true; }
  // Takes the collider out of the world and frees its Bullet shape (for subclasses whose shape
  // refers to data they own, before that data goes).
  void ReleaseShape();

 private:
  PhysicsMaterial material_;

  // Kept by the physics backend while the collider is registered with it.
  PhysicsBackend* backend_ = nullptr;
  PhysicsObject* owner_ = nullptr;  // the Bullet object this collider is part of
  int childIndex_ = -1;             // its place in the owner's compound shape
  bool pending_ = false;            // registered, waiting to be placed in the world
  std::unique_ptr<btCollisionShape> shape_;
  glm::vec3 shapeScale_{0.0f};
  bool shapeStale_ = true;
  int shapeChanges_ = 0;
  uint64_t syncedVersion_ = 0;           // transform version last followed, for colliders on child objects
  Transform* attachedParent_ = nullptr;  // a static collider's parent when it was placed
  glm::vec3 poseInBody_{0.0f};           // where the shape sits in its body's object frame
  glm::quat rotationInBody_{1, 0, 0, 0};
  std::vector<Ref<Collider>> ignored_;  // Physics::IgnoreCollision partners
  bool dynamicRefusalLogged_ = false;
};

}  // namespace engine

// A rigid body: puts its object under the control of the physics world. Its colliders are those on
// its object and on child objects down to the next rigid body; together they make one body whose
// mass is shared among them by volume (centre of mass and inertia follow from the shapes).
//
// Dynamic bodies move by gravity, forces and contacts; after each physics step the world writes
// their pose into the transform. A kinematic body is moved by game code only: MovePosition and
// MoveRotation move it over the next step, so what stands on it is carried along by contact and
// friction and triggers see it pass; setting its transform teleports it. Setting the transform of
// a dynamic body teleports it too (the world notices through the transform's version).
//
// Velocities are world space: metres per second, and radians per second about each axis.
// Non-finite values (NaN, infinity) written at run time, to the transform included, are refused
// with an error logged: the body keeps its last valid state.
//
// Rendering: with `interpolation` on, renderPosition/renderRotation blend the last two physics poses
// to the frame's time (one step behind), while the transform keeps the physics pose for game code;
// a body that game code has moved since the last step is drawn where it is.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

class PhysicsBackend;
struct PhysicsObject;

enum class ForceMode {
  Force,           // newtons, over the next step
  Acceleration,    // m/s², over the next step, whatever the mass
  Impulse,         // newton seconds, at once
  VelocityChange,  // m/s, at once, whatever the mass
};

// Per-axis freezes (world axes); values combine as flags.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & static_cast<int>(RigidbodyConstraints::FreezeAll));
}
constexpr bool Has(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

enum class RigidbodyInterpolation { None = 0, Interpolate = 1 };
// Continuous collision detection sweeps fast bodies so that they do not pass through thin geometry.
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1 };

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Kilograms; more than 0 for a dynamic body. Game code may write it; the world picks it up
  // before the next step (a bad value is then refused and the last valid mass kept).
  float mass = 1.0f;

  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool on);
  bool useGravity() const { return gravity_; }
  void SetUseGravity(bool on);
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);

  // Linear drag: each step the velocity loses drag x step of itself (0 = none). Angular likewise.
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);

  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);  // None clears every freeze
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation mode);
  CollisionDetectionMode collisionDetection() const { return collisionDetection_; }
  void SetCollisionDetection(CollisionDetectionMode mode);

  // The body's pose as physics has it (the object's pose).
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 worldCenterOfMass() const;
  // Velocity of a world point moving with the body.
  glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

  // Kinematic bodies: reach this pose at the end of the next physics step, moving through the
  // world on the way. Dynamic bodies are placed there before the next step (a teleport).
  void MovePosition(const glm::vec3& position);
  void MoveRotation(const glm::quat& rotation);

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

  // A sleeping body is not simulated until something touches or moves it.
  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  // Pose to draw this frame (see above); the physics pose when interpolation is off.
  glm::vec3 renderPosition() const;
  glm::quat renderRotation() const;

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsBackend;
  bool Refuse(const char* what, const glm::vec3& value) const;
  bool InWorld() const;

  bool kinematic_ = false;
  bool gravity_ = true;
  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;

  // Kept by the physics backend while the body is registered with it.
  PhysicsBackend* backend_ = nullptr;
  PhysicsObject* physicsObject_ = nullptr;
  bool pending_ = false;
  float appliedMass_ = 0.0f;
  bool hasMovePosition_ = false, hasMoveRotation_ = false;
  glm::vec3 movePosition_{0.0f};
  glm::quat moveRotation_{1, 0, 0, 0};
  // Interpolation: the object's pose before and after the last step.
  glm::vec3 previousPosition_{0.0f}, currentPosition_{0.0f};
  glm::quat previousRotation_{1, 0, 0, 0}, currentRotation_{1, 0, 0, 0};
};

}  // namespace engine

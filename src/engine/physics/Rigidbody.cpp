/*
 * Sets up, drives and reads one Bullet rigid body on behalf of its component. Setters check their
 * input, keep the value in a member and, when a backend is registered, tell it about the change.
 * Getters read the live Bullet body while physicsObject_ is set and otherwise fall back to the
 * stored members or the transform, so the component answers in both states. Calls that act on the
 * live body flush the backend first. Move targets are only recorded here, and the render getters
 * blend the poses kept from the last two steps.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsBackend.h"

ENGINE_ENUM_NAMES(engine::RigidbodyInterpolation, {0, "None"}, {1, "Interpolate"});
ENGINE_ENUM_NAMES(engine::CollisionDetectionMode, {0, "Discrete"}, {1, "Continuous"});

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::Rigidbody);

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  // Also covers a body destroyed while still registered; with no backend there is nothing to undo.
  if (backend_) backend_->BodyDisabled(*this);
}

void Rigidbody::Describe(Fields& f) {
  f("mass", mass);
  f("isKinematic", kinematic_);
  f("useGravity", gravity_);
  f("drag", drag_);
  f("angularDrag", angularDrag_);
  // The flags travel as a plain int, so a combined value can be range-checked before it is cast
  // back to the enum at the end of reading.
  int constraints = static_cast<int>(constraints_);
  f("constraints", constraints);
  f("interpolation", interpolation_);
  f("collisionDetection", collisionDetection_);
  f("velocity", velocity_);
  f("angularVelocity", angularVelocity_);
  if (!f.reading()) return;
  // A mass of 0 passes only for a kinematic body; NaN and infinity fail for both kinds.
  f.Require(std::isfinite(mass) && (mass > 0 || (kinematic_ && mass == 0)), "mass",
            kinematic_ ? "must not be negative" : "a dynamic body needs a mass above 0");
  f.Require(std::isfinite(drag_) && drag_ >= 0, "drag", "must not be negative");
  f.Require(std::isfinite(angularDrag_) && angularDrag_ >= 0, "angularDrag", "must not be negative");
  // 126 is the sum of all six flags, and bit 1 belongs to none of them, so odd numbers are
  // rejected. For example 80 = 16 + 64 freezes rotation about x and z.
  f.Require(constraints >= 0 && constraints <= 126 && (constraints & 1) == 0, "constraints",
            "expected a sum of freeze flags (2, 4, 8: position x, y, z; 16, 32, 64: rotation x, y, z)");
  f.Require(math::IsFinite(velocity_), "velocity", "must be finite");
  f.Require(math::IsFinite(angularVelocity_), "angularVelocity", "must be finite");
  constraints_ = static_cast<RigidbodyConstraints>(constraints);
}

void Rigidbody::OnEnable() { PhysicsBackend::For(scene()).BodyEnabled(*this); }

void Rigidbody::OnDisable() {
  if (backend_) backend_->BodyDisabled(*this);
}

bool Rigidbody::InWorld() const { return physicsObject_ != nullptr; }

// Returns true when the value is bad, so callers leave before they store or forward anything.
bool Rigidbody::Refuse(const char* what, const glm::vec3& v) const {
  if (math::IsFinite(v)) return false;
  Log::Error("Rigidbody on \"" + object().name() + "\": refused " + what + " (" + std::to_string(v.x) + ", " +
             std::to_string(v.y) + ", " + std::to_string(v.z) + "): not a finite number");
  return true;
}

void Rigidbody::SetKinematic(bool on) {
  if (kinematic_ == on) return;
  // mass is a public field and may have been set to 0 while the body was kinematic, so it is
  // checked again here. The negated test also catches NaN.
  if (!on && !(mass > 0 && std::isfinite(mass))) {
    Log::Error("Rigidbody on \"" + object().name() + "\": cannot become dynamic with a mass of " +
               std::to_string(mass));
    return;
  }
  if (!on && physicsObject_) {
    // Leaving kinematic: the body keeps the velocity it had while being moved.
    velocity_ = velocity();
    angularVelocity_ = angularVelocity();
  }
  kinematic_ = on;
  // A target recorded in one mode must not carry over: a kinematic move still waiting would become
  // a teleport once the body is dynamic.
  hasMovePosition_ = hasMoveRotation_ = false;
  if (backend_) backend_->BodyModeChanged(*this);
}

void Rigidbody::SetUseGravity(bool on) {
  if (gravity_ == on) return;
  gravity_ = on;
  if (backend_) backend_->BodyModeChanged(*this);
}

glm::vec3 Rigidbody::velocity() const {
  if (physicsObject_) return bt::V(physicsObject_->rigid->getLinearVelocity());
  return velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
  if (Refuse("a velocity of", v)) return;
  // Stored even without a backend, so a velocity set before the body is registered is kept and
  // velocity() returns it.
  velocity_ = v;
  if (backend_) {
    backend_->Flush();
    backend_->SetBodyVelocity(*this, v);
  }
}

glm::vec3 Rigidbody::angularVelocity() const {
  if (physicsObject_) return bt::V(physicsObject_->rigid->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  if (Refuse("an angular velocity of", w)) return;
  angularVelocity_ = w;
  if (backend_) {
    backend_->Flush();
    backend_->SetBodyAngularVelocity(*this, w);
  }
}

void Rigidbody::SetDrag(float drag) {
  // Written as a negated condition so that NaN, which fails every comparison, is refused too.
  if (!(std::isfinite(drag) && drag >= 0)) {
    Log::Error("Rigidbody on \"" + object().name() + "\": refused a drag of " + std::to_string(drag));
    return;
  }
  if (drag == drag_) return;
  drag_ = drag;
  if (backend_) backend_->BodyModeChanged(*this);
}

void Rigidbody::SetAngularDrag(float drag) {
  if (!(std::isfinite(drag) && drag >= 0)) {
    Log::Error("Rigidbody on \"" + object().name() + "\": refused an angular drag of " + std::to_string(drag));
    return;
  }
  if (drag == angularDrag_) return;
  angularDrag_ = drag;
  if (backend_) backend_->BodyModeChanged(*this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  // Drops bits that are no freeze flag, so 3 becomes 2, and the comparison below sees only real
  // differences.
  constraints = constraints & RigidbodyConstraints::FreezeAll;
  if (constraints == constraints_) return;  // game code sets them every step
  constraints_ = constraints;
  if (backend_) backend_->BodyModeChanged(*this);
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation mode) {
  interpolation_ = mode;
  // Both poses start at the present one, so the next blend does not sweep in from poses recorded
  // earlier.
  previousPosition_ = currentPosition_ = position();
  previousRotation_ = currentRotation_ = rotation();
}

void Rigidbody::SetCollisionDetection(CollisionDetectionMode mode) {
  if (mode == collisionDetection_) return;
  collisionDetection_ = mode;
  if (backend_) backend_->BodyModeChanged(*this);
}

glm::vec3 Rigidbody::position() const {
  if (!physicsObject_) return transform().position();
  const btTransform& t = physicsObject_->rigid->getWorldTransform();
  // Bullet's body origin is the centre of mass, so the turned offset is taken off to get the
  // object's origin. With com (0, 1, 0), a quarter turn about z and a Bullet origin of (5, 5, 5),
  // the offset turns to (-1, 0, 0) and the result is (6, 5, 5).
  return bt::V(t.getOrigin()) - bt::Q(t.getRotation()) * physicsObject_->com;
}

glm::quat Rigidbody::rotation() const {
  if (!physicsObject_) return transform().rotation();
  return bt::Q(physicsObject_->rigid->getWorldTransform().getRotation());
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
  if (!physicsObject_) return transform().position();
  return bt::V(physicsObject_->rigid->getCenterOfMassPosition());
}

glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& p) const {
  // Without a live body the object's origin stands in for the centre of mass. Spinning at (0, 0,
  // 2), a point 3 m along x gains (0, 6, 0).
  if (!physicsObject_) return velocity_ + glm::cross(angularVelocity_, p - transform().position());
  const btRigidBody& b = *physicsObject_->rigid;
  // Bullet expects the offset from the centre of mass, in world axes, not the world point itself.
  return bt::V(b.getVelocityInLocalPoint(bt::V(p) - b.getCenterOfMassPosition()));
}

void Rigidbody::MovePosition(const glm::vec3& p) {
  if (Refuse("a move to", p)) return;
  // Only records the target; a second call before it is used replaces the first.
  hasMovePosition_ = true;
  movePosition_ = p;
}

void Rigidbody::MoveRotation(const glm::quat& q) {
  // The length is tested before normalizing, which would divide by zero for a zero quaternion.
  if (!math::IsFinite(q) || glm::length(q) < 1e-6f) {
    Log::Error("Rigidbody on \"" + object().name() +
               "\": refused a rotation that is not a finite, non-zero quaternion");
    return;
  }
  hasMoveRotation_ = true;
  moveRotation_ = glm::normalize(q);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  // Without a backend the force is dropped, not saved for later as a velocity would be. Refuse
  // runs first, so a bad value is logged either way.
  if (Refuse("a force of", force) || !backend_) return;
  backend_->Flush();
  backend_->AddBodyForce(*this, force, nullptr, static_cast<int>(mode), false);
}

void Rigidbody::AddRelativeForce(const glm::vec3& localForce, ForceMode mode) {
  AddForce(rotation() * localForce, mode);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode) {
  if (Refuse("a force of", force) || Refuse("a force at", point) || !backend_) return;
  backend_->Flush();
  backend_->AddBodyForce(*this, force, &point, static_cast<int>(mode), false);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (Refuse("a torque of", torque) || !backend_) return;
  backend_->Flush();
  backend_->AddBodyForce(*this, torque, nullptr, static_cast<int>(mode), true);
}

bool Rigidbody::IsSleeping() const {
  return physicsObject_ && physicsObject_->rigid->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  if (backend_) backend_->Flush();
  // Tested after Flush, so the check sees the state that Flush leaves. Kinematic bodies are never
  // put to sleep here.
  if (!physicsObject_ || kinematic_) return;
  btRigidBody& b = *physicsObject_->rigid;
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (backend_) backend_->Flush();
  // The true argument forces activation, which Bullet otherwise skips for static and kinematic
  // bodies.
  if (physicsObject_) physicsObject_->rigid->activate(true);
}

namespace {
// Moved by game code since the last step (a kinematic body set in a frame hook): the body is drawn
// where it is now, not between poses it has left.
bool MovedSinceStep(const glm::vec3& p, const glm::quat& q, const glm::vec3& stepP, const glm::quat& stepQ) {
  // q and -q are the same rotation, so the dot product is compared by its absolute value. The
  // limit corresponds to a turn of roughly 0.16 degrees.
  return glm::length(p - stepP) > 1e-5f || std::fabs(std::fabs(glm::dot(q, stepQ)) - 1.0f) > 1e-6f;
}
}  // namespace

glm::vec3 Rigidbody::renderPosition() const {
  if (interpolation_ != RigidbodyInterpolation::Interpolate || !physicsObject_) return position();
  if (MovedSinceStep(position(), rotation(), currentPosition_, currentRotation_)) return position();
  // alpha is how far the frame lies past the last step: time 10.03, fixedTime 10.02 and a step of
  // 0.02 give 0.5, halfway between the two poses. Clamping prevents extrapolation, and a step
  // length of 0 shows the current pose.
  const Time::State& t = Time::state();
  float alpha =
      t.fixedDeltaTime > 0 ? math::Clamp01(static_cast<float>((t.time - t.fixedTime) / t.fixedDeltaTime)) : 1.0f;
  return glm::mix(previousPosition_, currentPosition_, alpha);
}

glm::quat Rigidbody::renderRotation() const {
  if (interpolation_ != RigidbodyInterpolation::Interpolate || !physicsObject_) return rotation();
  // Tests position as well as rotation, exactly as renderPosition does, so both switch to the live
  // pose together.
  if (MovedSinceStep(position(), rotation(), currentPosition_, currentRotation_)) return rotation();
  const Time::State& t = Time::state();
  float alpha =
      t.fixedDeltaTime > 0 ? math::Clamp01(static_cast<float>((t.time - t.fixedTime) / t.fixedDeltaTime)) : 1.0f;
  return math::Slerp(previousRotation_, currentRotation_, alpha);
}

}  // namespace engine

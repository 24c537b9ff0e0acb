// A rigid body: mass, velocity, the kinematic and gravity switches.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Rigidbody : public Component {
 public:
  float mass = 1.0f;

  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool on) { kinematic_ = on; }
  bool useGravity() const { return gravity_; }
  void SetUseGravity(bool on) { gravity_ = on; }
  glm::vec3 velocity() const { return velocity_; }
  void SetVelocity(const glm::vec3& v) { velocity_ = v; }
  glm::vec3 angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(const glm::vec3& w) { angularVelocity_ = w; }

  void Describe(Fields& f) override;

 private:
  bool kinematic_ = false;
  bool gravity_ = true;
  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};
};

}  // namespace engine

// A ball-and-socket joint with a cone limit, for shoulders, hips, spine and neck: the joint's axis
// (the twist axis) may swing away from its pose at creation by up to `swingSpan1` degrees toward
// `swingAxis` and `swingSpan2` degrees toward the third axis (axis x swingAxis), and twist about
// itself by up to `twistSpan` degrees either way.
#pragma once

#include "engine/physics/Joint.h"

namespace engine {

class ConeTwistJoint : public Joint {
 public:
  glm::vec3 swingAxis{0.0f, 1.0f, 0.0f};  // local; made perpendicular to `axis`
  float swingSpan1 = 30.0f;               // degrees, 0 to 180
  float swingSpan2 = 30.0f;
  float twistSpan = 20.0f;

  void Describe(Fields& f) override;

 protected:
  glm::vec3 SecondaryAxis() const override { return swingAxis; }
  btTypedConstraint* Create(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                            const btTransform& frameB) override;
};

}  // namespace engine

// A hinge: the body turns about the joint's axis only, optionally within [minAngle, maxAngle]
// degrees of the pose it had when the joint was made. Angles count the way math::AngleAxis turns
// the body about the axis (relative to the connected body).
#pragma once

#include "engine/physics/Joint.h"

namespace engine {

class HingeJoint : public Joint {
 public:
  bool useLimits = false;
  float minAngle = -45.0f;  // degrees, -180 to 180
  float maxAngle = 45.0f;

  // The current angle about the axis, degrees, from the pose at creation; 0 when not built.
  float angle() const;

  void Describe(Fields& f) override;

 protected:
  btTypedConstraint* Create(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                            const btTransform& frameB) override;
};

}  // namespace engine

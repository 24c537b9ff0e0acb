#include "engine/physics/HingeJoint.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::HingeJoint);

namespace {
// Bullet hinges turn about their frame's z; our joint frames have the axis along x.
btTransform AxisToZ(const btTransform& frame) {
  btTransform swap;
  swap.setIdentity();
  swap.getBasis().setValue(0, 0, 1, 1, 0, 0, 0, 1, 0);
  return frame * swap;
}
}  // namespace

void HingeJoint::Describe(Fields& f) {
  Joint::Describe(f);
  f("useLimits", useLimits);
  f("minAngle", minAngle);
  f("maxAngle", maxAngle);
  f.Require(std::isfinite(minAngle) && minAngle >= -180 && minAngle <= 180, "minAngle", "must be -180 to 180 degrees");
  f.Require(std::isfinite(maxAngle) && maxAngle >= -180 && maxAngle <= 180, "maxAngle", "must be -180 to 180 degrees");
  f.Require(minAngle <= maxAngle, "maxAngle", "must not be below minAngle");
}

btTypedConstraint* HingeJoint::Create(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                      const btTransform& frameB) {
  // Without a connected body the joint holds to the world frame it was made in.
  btRigidBody& other = b ? *b : btTypedConstraint::getFixedBody();
  auto* hinge = new btHingeConstraint(a, other, AxisToZ(frameA), AxisToZ(frameB));
  // Softness 1: the limit acts only at its ends, not over the last tenth of the range.
  if (useLimits) hinge->setLimit(minAngle * math::kDeg2Rad, maxAngle * math::kDeg2Rad, 1.0f, 0.3f, 0.0f);
  return hinge;
}

float HingeJoint::angle() const {
  auto* hinge = static_cast<btHingeConstraint*>(constraint());
  if (!hinge) return 0.0f;
  return hinge->getHingeAngle() * math::kRad2Deg;
}

}  // namespace engine

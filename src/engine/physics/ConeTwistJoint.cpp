/*
 * Builds Bullet's cone-twist constraint from a swing axis and three spans given in degrees.
 * Describe lists and checks these values, and Create converts the spans to radians. Create copies
 * the spans into the constraint, so it holds the limits as they were at that moment.
 */
#include "engine/physics/ConeTwistJoint.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::ConeTwistJoint);

void ConeTwistJoint::Describe(Fields& f) {
  Joint::Describe(f);
  f("swingAxis", swingAxis);
  f("swingSpan1", swingSpan1);
  f("swingSpan2", swingSpan2);
  f("twistSpan", twistSpan);
  for (auto [name, v] : {std::pair{"swingSpan1", swingSpan1}, {"swingSpan2", swingSpan2}, {"twistSpan", twistSpan}})
    f.Require(std::isfinite(v) && v >= 0 && v <= 180, name, "must be 0 to 180 degrees");
  // A near-zero vector has no usable direction to build the joint frame from.
  f.Require(math::IsFinite(swingAxis) && glm::length(swingAxis) > 1e-6f, "swingAxis", "must be a direction, not zero");
}

btTypedConstraint* ConeTwistJoint::Create(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                          const btTransform& frameB) {
  // The constraint needs a second body by reference, so Bullet's shared fixed body takes the place
  // of a null b.
  btRigidBody& other = b ? *b : btTypedConstraint::getFixedBody();
  auto* cone = new btConeTwistConstraint(a, other, frameA, frameB);
  // Bullet's swing span 1 turns about the frame's z (toward y), span 2 about its y.
  cone->setLimit(swingSpan1 * math::kDeg2Rad, swingSpan2 * math::kDeg2Rad, twistSpan * math::kDeg2Rad);
  return cone;
}

}  // namespace engine

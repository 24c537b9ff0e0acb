/*
 * Ties a joint component to its scene's physics backend: enabling registers it there, while
 * disabling, destruction and rebuilding go through backend_ and skip the backend when it is null.
 */
#include "engine/physics/Joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Joint::Joint() = default;

Joint::~Joint() {
  if (backend_) backend_->JointDisabled(*this);
}

void Joint::Describe(Fields& f) {
  f("connectedBody", connectedBody);
  f("anchor", anchor);
  f("axis", axis);
  f("enableCollision", enableCollision);
  f.Require(math::IsFinite(anchor), "anchor", "must be finite");
  // Any finite length above 1e-6 passes, so (0, 2, 0) is accepted though not a unit vector.
  f.Require(math::IsFinite(axis) && glm::length(axis) > 1e-6f, "axis", "must be a direction, not zero");
}

void Joint::OnEnable() {
  // A missing Rigidbody is only logged; the joint still registers.
  if (!GetComponent<Rigidbody>())
    Log::Error(TypeName() + " on \"" + object().name() + "\": needs a Rigidbody on its object; it does nothing");
  PhysicsBackend::For(scene()).JointEnabled(*this);
}

void Joint::OnDisable() {
  if (backend_) backend_->JointDisabled(*this);
}

void Joint::Rebuild() {
  // Reset even when backend_ is null and no rebuild follows here.
  framesMade_ = false;
  if (backend_) backend_->RebuildJoint(*this);
}

}  // namespace engine

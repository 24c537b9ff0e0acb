/*
 * Places the camera at an offset from its follow target and turns it toward its look-at target,
 * both eased from the state of the previous update. Position is settled first, because the aim is
 * taken from the new position. While stateValid_ is false there is nothing to ease from, so the
 * camera goes straight to its goal.
 */
#include "engine/camera/VirtualCamera.h"

#include <cmath>

#include "engine/camera/CameraDamping.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::VirtualCamera);

void VirtualCamera::Describe(Fields& f) {
  VirtualCameraBase::Describe(f);
  f("m_FollowOffset", m_FollowOffset);
  f("m_BindingMode", m_BindingMode);
  f("m_Damping", m_Damping);
  f("m_TrackedObjectOffset", m_TrackedObjectOffset);
  f("m_AimDamping", m_AimDamping);
  if (f.reading()) {
    f.Require(m_Damping.x >= 0 && m_Damping.y >= 0 && m_Damping.z >= 0, "m_Damping", "must not be negative");
    f.Require(m_AimDamping >= 0, "m_AimDamping", "must not be negative");
  }
}

glm::quat VirtualCamera::BindingFrame(const Transform& target) const {
  switch (m_BindingMode) {
    case CameraBindingMode::WorldSpace: return math::kIdentity;
    case CameraBindingMode::LockToTarget: return target.rotation();
    case CameraBindingMode::LockToTargetWithWorldUp: {
      // Only the horizontal heading counts, so the offset does not tilt with the target. A target
      // facing straight up or down has none, and the world axes stand in.
      const glm::vec3 fwd = math::ProjectOnPlane(target.forward(), math::kUp);
      return glm::length(fwd) < 1e-4f ? math::kIdentity : math::LookRotation(fwd, math::kUp);
    }
  }
  return math::kIdentity;
}

void VirtualCamera::UpdateCameraState(float dt) {
  // Without a follow target the camera stays where its transform is and can still aim.
  glm::vec3 pos = transform().position();
  if (Transform* follow = Follow()) {
    const glm::quat frame = BindingFrame(*follow);
    const glm::vec3 desired = follow->position() + frame * m_FollowOffset;
    if (!stateValid_) {
      pos = desired;
    } else {
      // Damped per axis of the binding frame: lag behind, above and to the side separately.
      pos = state_.position;
      // For a target facing +X, a world gap of (2, 0, 0) becomes (0, 0, 2) in its frame, so
      // m_Damping.z governs it.
      const glm::vec3 local = glm::inverse(frame) * (desired - pos);
      pos += frame * CameraDamping::Damp(local, m_Damping, dt);
    }
  }
  glm::quat rot = transform().rotation();
  if (Transform* look = LookAt()) {
    const glm::vec3 aim = look->position() + m_TrackedObjectOffset - pos;
    // A target at the camera's own position gives no direction, so the transform's rotation is
    // kept.
    if (glm::length(aim) > 1e-4f) {
      const glm::quat wanted = math::LookRotation(aim, math::kUp);
      rot = stateValid_ && !snapAim_ ? math::Slerp(state_.rotation, wanted, CameraDamping::Factor(m_AimDamping, dt))
                                     : wanted;
    }
  }
  // A snap lasts for one update, whether or not there was a target to aim at.
  snapAim_ = false;
  CameraState next;
  next.position = pos;
  next.rotation = rot;
  next.fieldOfView = m_FieldOfView;
  if (!next.IsFinite()) return;  // the last good state stays
  state_ = next;
  stateValid_ = true;
  ApplyStateToTransform();
}

// Easing toward a look-at target that has jumped would sweep the view across the scene, so the
// next update aims at it directly.
void VirtualCamera::OnTargetObjectWarped(Transform* target, const glm::vec3& delta) {
  VirtualCameraBase::OnTargetObjectWarped(target, delta);
  if (target && target == LookAt()) snapAim_ = true;
}

}  // namespace engine

// A virtual camera that follows a target at an offset and aims at another, each with damping.
// The offset is taken in a frame of the follow target chosen by m_BindingMode. Without a
// follow target the camera stays where its own object is; without a look-at target it keeps
// its object's rotation.
#pragma once

#include <glm/glm.hpp>

#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/Fields.h"

namespace engine {

enum class CameraBindingMode {
  WorldSpace,               // the offset is in world axes
  LockToTargetWithWorldUp,  // the offset turns with the target's heading only
  LockToTarget,             // the offset turns with the target's full rotation
};

class VirtualCamera : public VirtualCameraBase {
 public:
  glm::vec3 m_FollowOffset{0.0f, 2.0f, -6.0f};
  CameraBindingMode m_BindingMode = CameraBindingMode::LockToTargetWithWorldUp;
  glm::vec3 m_Damping{1.0f, 1.0f, 1.0f};  // seconds, per axis of the binding frame
  glm::vec3 m_TrackedObjectOffset{0.0f};  // aim point relative to the look-at target (world)
  float m_AimDamping = 0.5f;              // seconds

  void UpdateCameraState(float dt) override;
  // A warped look-at target is aimed at at once on the next update, without aim damping.
  void OnTargetObjectWarped(Transform* target, const glm::vec3& delta) override;
  void Describe(Fields& f) override;

 private:
  glm::quat BindingFrame(const Transform& target) const;
  bool snapAim_ = false;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::CameraBindingMode, {0, "WorldSpace"}, {1, "LockToTargetWithWorldUp"}, {2, "LockToTarget"});

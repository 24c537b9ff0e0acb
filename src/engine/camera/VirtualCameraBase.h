// The base of virtual cameras: objects that each compute where the real camera would be if
// they drove it. A CameraBrain on the main camera picks the live one (highest m_Priority;
// among equals the one enabled last) and blends between them.
//
// Virtual cameras are updated by the scene's brains, once per frame after every late-frame
// hook; while no brain is enabled they hold still. A camera without its own follow or look-at
// target uses its parent camera's (a state-driven camera's children share its targets).
#pragma once

#include <glm/glm.hpp>

#include "engine/camera/CameraState.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Transform;

class VirtualCameraBase : public Component {
 public:
  int m_Priority = 10;
  Ref<Transform> m_Follow;  // what the camera moves with
  Ref<Transform> m_LookAt;  // what it aims at
  float m_FieldOfView = 60.0f;

  // The targets in use: this camera's own, else its parent camera's.
  Transform* Follow() const;
  Transform* LookAt() const;
  void SetFollow(Transform* target) { m_Follow = target; }
  void SetLookAt(Transform* target) { m_LookAt = target; }

  // The camera wanted this frame (valid after its first update).
  const CameraState& State() const { return state_; }
  bool stateValid() const { return stateValid_; }
  // Computes this frame's state; dt in seconds.
  virtual void UpdateCameraState(float dt) = 0;
  // `target` jumped by `delta` (a respawn, the end of a rewind): if it is the follow target, the
  // camera's internal state moves by the same amount at once, so the jump is not smoothed out.
  virtual void OnTargetObjectWarped(Transform* target, const glm::vec3& delta);
  // The next update places the camera where it wants to be, without damping.
  virtual void InvalidateState() { stateValid_ = false; }

  // A camera that chooses among child cameras (the state-driven camera).
  virtual bool IsManager() const { return false; }
  // The manager camera this one is a child of, if any; such cameras are not picked by brains.
  VirtualCameraBase* ParentCamera() const;
  // True while an enabled brain is using this camera, directly or through its manager.
  bool IsLive() const;
  // Bumped each time the camera is enabled: the tie-break between equal priorities.
  int activationOrder() const { return activationOrder_; }

  void Describe(Fields& f) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Writes the state onto the camera's own transform (handy to look at, and what designers see).
  void ApplyStateToTransform();

  CameraState state_;
  bool stateValid_ = false;

 private:
  int activationOrder_ = 0;
};

}  // namespace engine

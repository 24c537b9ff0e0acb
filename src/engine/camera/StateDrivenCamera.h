// A virtual camera that chooses among its child cameras by the animation state of a target
// (m_AnimatedTarget): the instruction whose m_State names the current state (exactly, or as
// its enclosing group: "Climb" covers "Climb.Hang Idle") picks the child; with no match, the
// child of highest priority. A new pick waits m_ActivateAfter seconds of that state, and a
// child stays at least its m_MinDuration; changes blend by m_DefaultBlend.
//
// The state comes from `stateSource` when set, else from the animator on m_AnimatedTarget.
// Children without their own targets use this camera's, so setting or clearing its follow
// target moves the whole rig.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/camera/CameraBlendDefinition.h"
#include "engine/camera/CameraBlender.h"
#include "engine/camera/VirtualCameraBase.h"

namespace engine {

struct StateCameraInstruction {
  std::string m_State;                     // full state name, or a group prefix
  Ref<VirtualCameraBase> m_VirtualCamera;  // a child of the state-driven camera
  float m_ActivateAfter = 0.0f;            // seconds the state must last before the switch
  float m_MinDuration = 0.0f;              // seconds the child stays once live
  void Describe(Fields& f);
};

class StateDrivenCamera : public VirtualCameraBase {
 public:
  Ref<SceneObject> m_AnimatedTarget;
  int m_LayerIndex = 0;
  std::vector<StateCameraInstruction> m_Instructions;
  CameraBlendDefinition m_DefaultBlend{CameraBlendStyle::EaseInOut, 0.5f};
  // Code that knows the state better (tests, a game-side animator wrapper) may set this.
  std::function<std::string()> stateSource;

  // The enabled, active camera components on the direct children, in order.
  std::vector<VirtualCameraBase*> ChildCameras() const;
  VirtualCameraBase* LiveChild() const { return blender_.active(); }
  bool IsLiveChild(const VirtualCameraBase& camera) const;
  bool IsBlending() const { return blender_.blending(); }
  // The state read on the last update.
  const std::string& currentState() const { return stateName_; }

  bool IsManager() const override { return true; }
  void UpdateCameraState(float dt) override;
  // Passed on to every child; a running blend's frozen pose moves with it.
  void OnTargetObjectWarped(Transform* target, const glm::vec3& delta) override;
  void InvalidateState() override;
  void Describe(Fields& f) override;

 private:
  VirtualCameraBase* Choose(const std::vector<VirtualCameraBase*>& children, const StateCameraInstruction** rule) const;
  std::string ReadState() const;

  CameraBlender blender_;
  std::string stateName_;
  Ref<VirtualCameraBase> pending_;
  float pendingSince_ = 0;
  float activeSince_ = 0;
  float activeMinDuration_ = 0;
  float clock_ = 0;
};

}  // namespace engine

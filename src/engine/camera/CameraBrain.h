// The brain on the main camera: each frame it picks the live virtual camera (the enabled,
// top-level one of highest m_Priority; among equals the one enabled last), blends to it when
// the choice changes (m_DefaultBlend) and moves its object and its Camera's field of view to
// the result.
//
// Disabling the brain leaves the camera to whoever moves it (the level tour, a rewind): the
// virtual cameras then hold still too. When the brain is enabled again it blends from wherever
// the camera was left to the live virtual camera, so the hand-over never jumps. Its first
// frame in a scene is a cut.
#pragma once

#include <vector>

#include "engine/camera/CameraBlendDefinition.h"
#include "engine/camera/CameraBlender.h"
#include "engine/camera/CameraState.h"
#include "engine/core/Component.h"

namespace engine {

class VirtualCameraBase;

class CameraBrain : public Component {
 public:
  CameraBlendDefinition m_DefaultBlend;  // ease in and out over 2 s
  bool m_IgnoreTimeScale = false;        // blend and damp in unscaled time

  VirtualCameraBase* ActiveVirtualCamera() const { return blender_.active(); }
  bool IsBlending() const { return blender_.blending(); }
  float BlendProgress() const { return blender_.progress(); }
  // The camera is the active one, the one blended from, or a live child of either.
  bool IsLive(const VirtualCameraBase& camera) const;
  // The last pose the brain gave the camera.
  const CameraState& OutputState() const { return output_; }
  // The pose the camera is heading for: the live virtual camera's own (inside a state-driven
  // camera, its live child's), past any blend in progress. What the player steers by while the
  // camera still glides to it. False while the brain is off or no live camera has a pose yet.
  bool SettledState(CameraState& out) const;

  // One frame of the brain, with the scene's top-level cameras (already updated this frame).
  void ManualUpdate(float dt, const std::vector<VirtualCameraBase*>& cameras);

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  CameraBlender blender_;
  CameraState output_;
  bool everEnabled_ = false;
  bool blendFromPose_ = false;
};

}  // namespace engine

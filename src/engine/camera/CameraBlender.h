// The hand-over between virtual cameras, for a brain and for a state-driven camera: which
// camera is active, and, while a blend runs, the mix of the outgoing camera (or a frozen pose)
// and the incoming one.
#pragma once

#include <glm/glm.hpp>

#include "engine/camera/CameraBlendDefinition.h"
#include "engine/camera/CameraState.h"
#include "engine/core/Object.h"

namespace engine {

class VirtualCameraBase;

class CameraBlender {
 public:
  VirtualCameraBase* active() const { return active_.get(); }
  // The camera being blended away from (null when none, or when blending from a pose).
  VirtualCameraBase* outgoing() const { return blending_ ? from_.get() : nullptr; }
  bool blending() const { return blending_; }
  // Progress of the running blend, 0 to 1 (1 when none runs).
  float progress() const;

  // Makes `camera` the active one: a cut when nothing was shown yet or `blend` is a cut;
  // otherwise a blend from the outgoing camera, or from the current mix if a blend was running.
  void SwitchTo(VirtualCameraBase* camera, const CameraBlendDefinition& blend);
  // Makes `camera` the active one at once.
  void Cut(VirtualCameraBase* camera);
  // A blend from a fixed pose (where the real camera is) to `camera`.
  void BlendFromPose(const CameraState& pose, VirtualCameraBase* camera, const CameraBlendDefinition& blend);
  // Moves a frozen pose with a warped target, so a running blend does not sweep back.
  void Shift(const glm::vec3& delta);

  // Advances the blend by dt and writes the result; false when there is no camera to show.
  bool Update(float dt, CameraState& out);

 private:
  Ref<VirtualCameraBase> active_;
  Ref<VirtualCameraBase> from_;
  CameraState fromPose_;  // the frozen pose, also the fallback if the outgoing camera goes
  bool fromIsPose_ = false;
  CameraBlendDefinition blend_;
  float elapsed_ = 0;
  bool blending_ = false;
  CameraState last_;
  bool hasOutput_ = false;
};

}  // namespace engine

#include "engine/camera/CameraBlender.h"

#include <algorithm>

#include "engine/camera/VirtualCameraBase.h"
#include "engine/core/Transform.h"

namespace engine {

float CameraBlender::progress() const {
  if (!blending_ || blend_.m_Time <= 0) return 1.0f;
  return std::clamp(elapsed_ / blend_.m_Time, 0.0f, 1.0f);
}

void CameraBlender::SwitchTo(VirtualCameraBase* camera, const CameraBlendDefinition& blend) {
  if (camera == active_.get()) return;
  VirtualCameraBase* previous = active_.get();
  active_ = camera;
  if (!camera || !hasOutput_ || blend.IsCut()) {
    blending_ = false;
    from_.reset();
    return;
  }
  if (blending_ || !previous) {
    // Switching in the middle of a blend (or after a gap with no camera): start from what is
    // on screen now.
    fromIsPose_ = true;
    from_.reset();
  } else {
    fromIsPose_ = false;
    from_ = previous;
  }
  fromPose_ = last_;
  blend_ = blend;
  elapsed_ = 0;
  blending_ = true;
}

void CameraBlender::Cut(VirtualCameraBase* camera) {
  active_ = camera;
  from_.reset();
  blending_ = false;
}

void CameraBlender::BlendFromPose(const CameraState& pose, VirtualCameraBase* camera,
                                  const CameraBlendDefinition& blend) {
  active_ = camera;
  from_.reset();
  fromPose_ = pose;
  last_ = pose;
  hasOutput_ = true;
  fromIsPose_ = true;
  blend_ = blend;
  elapsed_ = 0;
  blending_ = camera && !blend.IsCut();
}

void CameraBlender::Shift(const glm::vec3& delta) {
  fromPose_.position += delta;
  last_.position += delta;
}

bool CameraBlender::Update(float dt, CameraState& out) {
  VirtualCameraBase* to = active_.get();
  if (!to) {
    blending_ = false;
    return false;
  }
  if (blending_) {
    elapsed_ += dt;
    // Summed frame times fall a hair short of a whole blend time; that is the end, too.
    if (elapsed_ >= blend_.m_Time - 1e-4f) blending_ = false;
  }
  if (blending_) {
    VirtualCameraBase* from = fromIsPose_ ? nullptr : from_.get();
    const CameraState& a = from && from->stateValid() ? from->State() : fromPose_;
    out = CameraState::Lerp(a, to->State(), blend_.Evaluate(elapsed_ / blend_.m_Time));
  } else {
    out = to->State();
  }
  last_ = out;
  hasOutput_ = true;
  return true;
}

}  // namespace engine

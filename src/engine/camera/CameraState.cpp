/*
 * Mixes two camera states part by part and tests one for NaN or infinity, working on the given
 * values alone and keeping nothing between calls.
 */
#include "engine/camera/CameraState.h"

#include "engine/core/Math.h"

namespace engine {

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
  CameraState s;
  s.position = math::Lerp(a.position, b.position, t);
  s.rotation = math::Slerp(a.rotation, b.rotation, t);
  s.fieldOfView = math::Lerp(a.fieldOfView, b.fieldOfView, t);
  return s;
}

bool CameraState::IsFinite() const {
  return math::IsFinite(position) && math::IsFinite(rotation) && math::IsFinite(fieldOfView);
}

}  // namespace engine

// What a virtual camera wants the real camera to be this frame: a pose and a lens.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

struct CameraState {
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  float fieldOfView = 60.0f;  // vertical, degrees

  // Position and lens interpolated, rotation along the shortest arc; t in [0, 1].
  static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
  // Every number finite: a state that is not is never kept or shown.
  bool IsFinite() const;
};

}  // namespace engine
